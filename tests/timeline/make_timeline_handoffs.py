#!/usr/bin/env python3
"""Writes timeline hand-off files that real family data produces and that
small samples never show: many people over many centuries with very long
names, a file without MINY/MAXY that has undated people, and a chart that
reaches back before Christ. Usage: make_timeline_handoffs.py OUTDIR
The files are large and made on demand; they are not kept in the tree."""
import os
import random
import sys

COLUMNS = ["TITLE", "START", "STOP", "SEX", "NOB", "NOD", "GEN", "SEQU", "LNAME", "RLINK", "BOLD"]


def write(path, header, rows):
    out = [b"LOGO\tQuorrel timeline test"]
    for key, value in header:
        out.append(key.encode() + b"\t" + str(value).encode("cp1252"))
    out.append("\t".join(COLUMNS).encode())
    for row in rows:
        out.append("\t".join(str(v) for v in row).encode("cp1252"))
    with open(path, "wb") as f:
        f.write(b"\r\n".join(out) + b"\r\n")


def row(seq, name, start, stop, sex="M", nob=0, nod=0, gen=1):
    return [name, start, stop, sex, nob, nod, gen, seq, seq, seq, 1 if seq == 1 else 0]


def royal_line(rng):
    """2,000 ancestors from 880 to 1980, some with titles 120 characters long."""
    titles = ["King of the Western Isles", "Duke of Lower Marchland", "Count Palatine of the Rhine Valley",
              "Margrave of the Eastern March", "Prince-Bishop of the Northern See"]
    rows = []
    for seq in range(1, 2001):
        gen = seq.bit_length()
        born = 1980 - 60 - 25 * gen - rng.randrange(0, 800 // max(1, 12 - gen))
        born = max(880, born)
        stop = min(1980, born + rng.randrange(5, 90))
        name = "Person %d" % seq
        if seq % 7 == 0:
            name += ", " + ", ".join(rng.sample(titles, 3))
            name = name[:120]
        rows.append(row(seq, name, born, stop, "F" if seq % 2 else "M", seq % 5 == 0, 0, gen))
    rows.sort(key=lambda r: r[1])
    return [("TYPE", "TIME"), ("CURY", 1980), ("MINY", 880), ("MAXY", 1980), ("DAGE", 90),
            ("STRT", "Person 1")], rows


def undated():
    """No MINY/MAXY, and three people without any year (0 and 0)."""
    people = [("Anna Weber", 1801, 1870), ("Undated Uncle", 0, 0), ("Carl Weber", 1830, 1899),
              ("Undated Aunt", 0, 0), ("Dora Weber", 1862, 1941), ("Undated Cousin", 0, 0),
              ("Emil Weber", 1890, 1975)]
    return [("TYPE", "TIME"), ("CURY", 2024), ("DAGE", 90), ("STRT", "Anna Weber")], [
        row(i, n, a, b) for i, (n, a, b) in enumerate(people, 1)]


def before_christ(rng):
    """Years from -500 to 1980."""
    rows = [row(1, "Founder of the House", -500, -430), row(2, "Last of the Line", 1900, 1980)]
    for seq in range(3, 80):
        born = rng.randrange(-500, 1900)
        rows.append(row(seq, "Descendant %d" % seq, born, born + rng.randrange(20, 80)))
    rows.sort(key=lambda r: r[1])
    return [("TYPE", "TIME"), ("CURY", 1980), ("MINY", -500), ("MAXY", 1980), ("DAGE", 90),
            ("STRT", "Founder of the House")], rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    rng = random.Random(11)
    write(os.path.join(out, "royal_line.txt"), *royal_line(rng))
    write(os.path.join(out, "undated.txt"), *undated())
    write(os.path.join(out, "before_christ.txt"), *before_christ(rng))


if __name__ == "__main__":
    main()
