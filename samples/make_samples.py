#!/usr/bin/env python3
"""Writes the bundled hand-off samples: Windows-1252 text, CR LF line ends,
as the family-tree program writes them. Run from anywhere; the files land
beside this script."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
BREAK = b"\xc2"  # line break inside a tree box text


def enc(s):
    return s.encode("cp1252")


def title(*lines):
    return BREAK.join(enc(l) for l in lines if l)


def write(name, header, columns, rows):
    out = [b"LOGO\tQuorrel sample"]
    for key, value in header:
        out.append(enc(key) + (b"\t" + enc(str(value)) if value is not None else b""))
    out.append(b"\t".join(enc(c) for c in columns))
    for row in rows:
        out.append(b"\t".join(v if isinstance(v, bytes) else enc(str(v)) for v in row))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(b"\r\n".join(out) + b"\r\n")


def life(born, died, place=None, died_place=None):
    lines = []
    if born:
        lines.append("b. " + born + (", " + place if place else ""))
    if died:
        lines.append("d. " + died + (", " + died_place if died_place else ""))
    return lines


# --- descendants ---------------------------------------------------------
# (id, gen, parent, spouse, spouseA, name, life lines)
DESCENDANTS = [
    (101, 1, 0, 0, 103, "Heinrich Weiß", life("12 Mar 1821", "4 Jan 1889", "Ulm", "Ulm")),
    (102, 1, 0, 101, 0, "Katharina Söder", life("2 Feb 1825", "30 Jun 1852", "Biberach", "Ulm")),
    (103, 1, 0, 101, 0, "Margarethe Brandt", life("9 Sep 1830", "17 Nov 1904", "Ehingen", "Ulm")),
    (104, 2, 101, 0, 0, "Friedrich Weiß", life("5 May 1846", "21 Aug 1915", "Ulm", "Stuttgart")),
    (105, 2, 0, 104, 0, "Anna Köhler", life("14 Jan 1850", "3 Mar 1920", "Esslingen", "Stuttgart")),
    (110, 3, 104, 0, 0, "Wilhelm Weiß", life("8 Oct 1872", "2 Feb 1944", "Stuttgart", "Stuttgart")),
    (111, 3, 0, 110, 0, "Martha Groß", life("27 Apr 1876", "9 Dec 1958", "Tübingen", "Stuttgart")),
    (118, 4, 110, 0, 0, "Hans Weiß", life("3 Jul 1898", "15 May 1975", "Stuttgart", "Heilbronn")),
    (119, 4, 0, 118, 0, "Greta Jönsson", life("19 Feb 1901", "1 Oct 1990", "Malmö", "Heilbronn")),
    (125, 5, 118, 0, 0, "Jürgen Weiß", life("11 Nov 1925", "6 Jun 2004", "Heilbronn", "Heilbronn")),
    (126, 5, 118, 0, 0, "Helga Weiß", life("30 Mar 1928", None, "Heilbronn")),
    (120, 4, 110, 0, 0, "Ilse Weiß", life("22 Dec 1901", "8 Aug 1988", "Stuttgart", "Ulm")),
    (112, 3, 104, 0, 0, "Emma Weiß", life("1 Jun 1875", "12 Jan 1960", "Stuttgart", "Esslingen")),
    (106, 2, 101, 0, 0, "Elise Weiß", life("18 Jul 1849", "5 Apr 1930", "Ulm", "Strasbourg")),
    (107, 2, 0, 106, 0, "René Lefèvre", life("2 Mar 1845", "23 Sep 1912", "Colmar", "Strasbourg")),
    (113, 3, 106, 0, 0, "Émile Lefèvre", life("14 Aug 1870", "10 Nov 1938", "Strasbourg", "Nancy")),
    (114, 3, 0, 113, 0, "Jeanne Dupré", life("6 Jan 1874", "29 Jul 1951", "Nancy", "Nancy")),
    (121, 4, 113, 0, 0, "Paul Lefèvre", life("20 May 1895", "1 Jul 1916", "Nancy", "Somme")),
    (115, 3, 106, 0, 0, "Marie Lefèvre", life("9 Feb 1873", "18 Mar 1950", "Strasbourg", "Colmar")),
    (108, 2, 101, 0, 0, "Karl Weiß", life("25 Nov 1855", "13 Feb 1918", "Ulm", "Augsburg")),
    (109, 2, 0, 108, 0, "Luise Hoß", life("7 Apr 1858", "2 Jan 1933", "Augsburg", "Augsburg")),
    (116, 3, 108, 0, 0, "Otto Weiß", life("16 Sep 1880", "4 Apr 1945", "Augsburg", "Bilbao")),
    (117, 3, 0, 116, 0, "Carmen Muñoz", life("28 Jun 1884", "11 Feb 1969", "Bilbao", "Bilbao")),
    (122, 4, 116, 0, 0, "Rosa Weiß", life("3 Mar 1906", "19 Dec 1999", "Bilbao", "Madrid")),
    (123, 4, 116, 0, 0, "Ernst Weiß", life("12 Oct 1909", "7 May 1983", "Bilbao", "Augsburg")),
    (124, 4, 0, 123, 0, "Inés Peña", life("1 Aug 1912", "24 Nov 2001", "Burgos", "Augsburg")),
]


def descendant_rows(people, images=None):
    rows = []
    for seq, (pid, gen, parent, spouse, spouse_a, name, lines) in enumerate(people, 1):
        row = [title(name, *lines), gen, pid, parent, spouse, spouse_a, seq, pid, 1]
        if images is not None:
            row.append(images.get(pid, ""))
        rows.append(row)
    return rows


DESC_COLUMNS = ["TITLE", "GEN", "ID", "PARENT", "SPOUSE", "SPOUSEA", "SEQU", "RLINK", "BOLD"]
write("descendant.txt",
      [("RUFF", "Weiß family"), ("TYPE", "DESC"), ("HOME", 101), ("STRT", "Heinrich Weiß")],
      DESC_COLUMNS, descendant_rows(DESCENDANTS))

PICTURE_PEOPLE = [p for p in DESCENDANTS if p[0] in (101, 102, 103, 104, 105, 106, 107, 108, 109,
                                                   110, 111, 112, 113, 115, 116, 117)]
write("pictures.txt",
      [("RUFF", "Weiß family"), ("TYPE", "DESC"), ("HOME", 101), ("STRT", "Heinrich Weiß")],
      DESC_COLUMNS + ["IMAGE"],
      descendant_rows(PICTURE_PEOPLE, {101: "images/heinrich.jpg", 103: "images/margarethe.png",
                                       104: "images/friedrich.png", 106: "images/elise.jpg",
                                       117: "images/carmen.png"}))

# --- ancestors (numbered father 2k, mother 2k + 1) ------------------------
ANCESTORS = {
    1: ("Anna Maria Strauß", "4 Apr 1902", "Linz", "19 Oct 1979", "Wels"),
    2: ("Josef Strauß", "11 Jan 1870", "Linz", "2 Mar 1931", "Linz"),
    3: ("Theresia Öhlinger", "23 Aug 1874", "Steyr", "8 Jul 1950", "Linz"),
    4: ("Franz Strauß", "5 Dec 1838", "Enns", "14 Feb 1899", "Linz"),
    5: ("Maria Huber", "30 Jun 1842", "Enns", "1 Nov 1907", "Linz"),
    6: ("Johann Öhlinger", "17 Mar 1845", "Steyr", "22 Sep 1910", "Steyr"),
    7: ("Rosalia Gruber", "9 Oct 1849", "Garsten", "3 May 1921", "Steyr"),
    8: ("Leopold Strauß", "2 Feb 1805", "Enns", "28 Aug 1866", "Enns"),
    9: ("Anna Weißenböck", "21 May 1810", "Asten", "7 Jan 1871", "Enns"),
    10: ("Georg Huber", "13 Apr 1811", "Enns", "30 Dec 1880", "Enns"),
    11: ("Elisabeth Pöll", "6 Sep 1815", "Mauthausen", "19 Mar 1889", "Enns"),
    12: ("Michael Öhlinger", "29 Jul 1812", "Steyr", "4 Jun 1870", "Steyr"),
    13: ("Katharina Rößler", "15 Nov 1818", "Sierning", "10 Oct 1893", "Steyr"),
    14: ("Anton Gruber", "8 Jan 1820", "Garsten", "12 Dec 1885", "Garsten"),
    15: ("Juliana Fößl", "1 Mar 1824", "Ternberg", "26 Feb 1902", "Garsten"),
    16: ("Matthias Strauß", "abt 1775", "Enns", "3 Apr 1840", "Enns"),
    17: ("Magdalena Hölzl", "12 Feb 1779", "Enns", "9 Sep 1833", "Enns"),
    20: ("Simon Huber", "27 Oct 1780", "Kronstorf", "15 Jul 1846", "Enns"),
    24: ("Florian Öhlinger", "4 May 1784", "Steyr", "1 Jan 1851", "Steyr"),
    25: ("Theresia Aigner", "18 Aug 1788", "Steyr", "20 Nov 1862", "Steyr"),
    28: ("Ignaz Gruber", "abt 1790", "Garsten", None, None),
}


def ancestor_rows(numbers, ident=300):
    rows = []
    for k in numbers:
        name, born, bplace, died, dplace = ANCESTORS[k]
        gen = k.bit_length()
        slot = k - (1 << (gen - 1)) + 1
        father = ident + 2 * k if 2 * k in numbers else 0
        mother = ident + 2 * k + 1 if 2 * k + 1 in numbers else 0
        rows.append([title(name, *life(born, died, bplace, dplace)), gen, ident + k, father, mother,
                     slot, ident + k, 1])
    return rows


PED_COLUMNS = ["TITLE", "GEN", "ID", "FATHER", "MOTHER", "SEQU", "RLINK", "BOLD"]
write("pedigree.txt",
      [("RUFF", "Strauß ancestry"), ("TYPE", "PEDI"), ("HOME", 301), ("STRT", "Anna Maria Strauß")],
      PED_COLUMNS, ancestor_rows(sorted(ANCESTORS)))
write("single_page_pedigree.txt",
      [("RUFF", "Strauß ancestry"), ("TYPE", "PED1"), ("HOME", 301), ("STRT", "Anna Maria Strauß")],
      PED_COLUMNS, ancestor_rows([k for k in sorted(ANCESTORS) if k < 16]))

# --- pedigree with siblings ----------------------------------------------
# (id, gen, father, mother, name, born, place, died)
SIBLINGS = [
    (501, 1, 511, 512, "Lars Jönsson", "3 Jun 1931", "Lund", "12 Feb 2009"),
    (502, 1, 511, 512, "Britta Jönsson", "17 Sep 1933", "Lund", None),
    (503, 1, 511, 512, "Nils Jönsson", "8 Jan 1937", "Lund", "30 Apr 1994"),
    (511, 2, 521, 522, "Per Jönsson", "14 Mar 1902", "Höör", "9 Nov 1975"),
    (513, 2, 521, 522, "Olof Jönsson", "2 Aug 1904", "Höör", "21 Jan 1960"),
    (514, 2, 521, 522, "Kerstin Jönsson", "27 May 1908", "Höör", "5 Dec 1991"),
    (512, 2, 523, 524, "Märta Ström", "11 Dec 1905", "Eslöv", "18 Jun 1988"),
    (515, 2, 523, 524, "Ingrid Ström", "6 Apr 1909", "Eslöv", "2 Oct 1999"),
    (521, 3, 531, 532, "Jöns Persson", "19 Oct 1871", "Höör", "7 Mar 1940"),
    (525, 3, 531, 532, "Hanna Persdotter", "2 Feb 1874", "Höör", "13 Aug 1951"),
    (522, 3, 0, 0, "Elna Åkesson", "25 Jul 1876", "Hörby", "4 Apr 1944"),
    (523, 3, 533, 534, "Anders Ström", "30 Sep 1874", "Eslöv", "1 Jan 1938"),
    (524, 3, 0, 0, "Sofia Möller", "8 May 1880", "Landskrona", "22 Nov 1962"),
    (526, 3, 533, 534, "Gustaf Ström", "14 Dec 1877", "Eslöv", "3 Jul 1929"),
    (531, 4, 0, 0, "Per Nilsson", "abt 1840", "Höör", "1902"),
    (532, 4, 0, 0, "Karna Jönsdotter", "12 Apr 1844", "Höör", "1911"),
    (533, 4, 0, 0, "Sven Ström", "3 Mar 1845", "Eslöv", "18 Sep 1913"),
    (534, 4, 0, 0, "Bengta Olsdotter", "20 Jan 1849", "Eslöv", "9 Feb 1920"),
]
# Siblings share the same pair of parents and stand next to each other; the
# list keeps the order written above, each generation following the order of
# the families below it, as the family-tree program writes them.
write("siblings.txt",
      [("RUFF", "Jönsson family"), ("TYPE", "PEDS"), ("HOME", 501), ("STRT", "Lars Jönsson")],
      ["TITLE", "GEN", "ID", "FATHER", "MOTHER", "SEQU", "RLINK", "BOLD"],
      [[title(n, *life(b, d, pl)), g, i, f, m, s, i, 1 if i == 501 else 0]
       for s, (i, g, f, m, n, b, pl, d) in enumerate(SIBLINGS, 1)])

# --- hourglass: ancestors above the source, descendants below --------------
# Levels count up from the youngest generation; a box names the parent it
# descends from (or, for a spouse, the person it married).
# (id, gen, parent, spouse, name, born, place, died)
HOURGLASS = [
    (601, 5, 0, 0, "Tomás Peña", "4 Feb 1848", "Burgos", "10 Oct 1911"),
    (602, 5, 0, 601, "Dolores Ibáñez", "19 Jun 1852", "Burgos", "2 Mar 1920"),
    (603, 4, 601, 0, "Joaquín Peña", "7 Aug 1876", "Burgos", "28 Dec 1939"),
    (604, 4, 0, 603, "Mercedes Núñez", "12 Jan 1880", "Palencia", "15 Apr 1958"),
    (605, 3, 603, 0, "Inés Peña", "1 Aug 1912", "Burgos", "24 Nov 2001"),
    (606, 3, 0, 605, "Ernst Weiß", "12 Oct 1909", "Bilbao", "7 May 1983"),
    (607, 2, 605, 0, "Miguel Weiß", "3 May 1936", "Augsburg", "30 Jan 2012"),
    (608, 2, 0, 607, "Renate Böhm", "21 Sep 1939", "Augsburg", None),
    (609, 2, 605, 0, "Carmen Weiß", "14 Feb 1939", "Augsburg", None),
    (610, 2, 0, 609, "Günther Voß", "8 Nov 1935", "Kempten", "19 Jul 2015"),
    (611, 2, 605, 0, "José Weiß", "29 Jun 1943", "Augsburg", "3 Dec 1990"),
    (612, 1, 607, 0, "Stefan Weiß", "10 Apr 1962", "München", None),
    (613, 1, 607, 0, "Andrea Weiß", "25 Aug 1965", "München", None),
    (614, 1, 609, 0, "Thomas Voß", "2 Dec 1960", "Kempten", None),
    (615, 1, 609, 0, "Sabine Voß", "17 Mar 1963", "Kempten", None),
    (616, 1, 609, 0, "Martina Voß", "9 Jan 1968", "Kempten", None),
]
write("hourglass.txt",
      [("RUFF", "Peña and Weiß"), ("TYPE", "ALL1"), ("HOME", 605), ("STRT", "Inés Peña")],
      ["TITLE", "GEN", "ID", "PARENT", "SPOUSE", "SEQU", "RLINK", "BOLD"],
      [[title(n, *life(b, d, pl)), g, i, par, sp, s, i, 1 if i == 605 else 0]
       for s, (i, g, par, sp, n, b, pl, d) in enumerate(HOURGLASS, 1)])

# --- timelines -----------------------------------------------------------
# (name, start, stop, sex, estimated birth, living, generation)
TIMELINE = [
    ("Heinrich Weiß", 1821, 1889, "M", 0, 0, 1),
    ("Katharina Söder", 1825, 1852, "F", 0, 0, 1),
    ("Margarethe Brandt", 1830, 1904, "F", 0, 0, 1),
    ("Friedrich Weiß", 1846, 1915, "M", 0, 0, 2),
    ("Elise Weiß", 1849, 1930, "F", 0, 0, 2),
    ("René Lefèvre", 1845, 1912, "M", 1, 0, 2),
    ("Karl Weiß", 1855, 1918, "M", 0, 0, 2),
    ("Wilhelm Weiß", 1872, 1944, "M", 0, 0, 3),
    ("Emma Weiß", 1875, 1960, "F", 0, 0, 3),
    ("Émile Lefèvre", 1870, 1938, "M", 0, 0, 3),
    ("Marie Lefèvre", 1873, 1950, "F", 0, 0, 3),
    ("Otto Weiß", 1880, 1945, "M", 0, 0, 3),
    ("Carmen Muñoz", 1884, 1969, "F", 0, 0, 3),
    ("Hans Weiß", 1898, 1975, "M", 0, 0, 4),
    ("Ilse Weiß", 1901, 1988, "F", 0, 0, 4),
    ("Paul Lefèvre", 1895, 1916, "M", 0, 0, 4),
    ("Rosa Weiß", 1906, 1999, "F", 0, 0, 4),
    ("Ernst Weiß", 1909, 1983, "M", 0, 0, 4),
    ("Jürgen Weiß", 1925, 2004, "M", 0, 0, 5),
    ("Helga Weiß", 1928, 2024, "F", 0, 1, 5),
]


def timeline_rows(people):
    surnames = sorted({p[0].split()[-1] for p in people})
    rows = []
    for seq, (name, start, stop, sex, nob, nod, gen) in enumerate(people, 1):
        rank = surnames.index(name.split()[-1]) + 1
        rows.append([name, start, stop, sex, nob, nod, gen, seq, rank, 700 + seq,
                     1 if seq == 1 else 0])
    return rows


TL_COLUMNS = ["TITLE", "START", "STOP", "SEX", "NOB", "NOD", "GEN", "SEQU", "LNAME", "RLINK", "BOLD"]
years = [p[1] for p in TIMELINE] + [p[2] for p in TIMELINE]
TL_HEADER = [("CURY", 2024), ("MINY", min(years)), ("MAXY", max(years)), ("DAGE", 100)]
write("timeline.txt",
      [("RUFF", "Weiß family"), ("TYPE", "TIME")] + TL_HEADER + [("STRT", "Heinrich Weiß")],
      TL_COLUMNS, timeline_rows(sorted(TIMELINE, key=lambda p: p[1])))
write("timeline_descendants.txt",
      [("RUFF", "Weiß family"), ("TYPE", "TIMD")] + TL_HEADER + [("STRT", "Heinrich Weiß")],
      TL_COLUMNS, timeline_rows(TIMELINE))
