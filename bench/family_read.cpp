// Reading generated GEDCOM files of 100,000 and 1,000,000 people (names,
// birth and death dates, families of three children), the same 100,000 as
// Gramps XML, and the search keys of 100,000 names. The files are made once in the temporary
// folder.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "family/family_model.h"

namespace {

// Ten given names and eleven surnames have no common factor, so indexing both with k gives 110
// different pairs before one repeats.
const char* const kGiven[] = {"Anna", "Johann Georg", "Maria",     "Peter", "Élise",
                              "Karl", "Zoë",          "Friedrich", "Ольга", "Margaretha"};
const char* const kSurname[] = {"Müller", "Schmidt", "Baker",  "Łukasiewicz", "Smith",  "Ivanova",
                                "Weber",  "O'Neill", "Dubois", "Novák",       "Fischer"};
const char* const kMonth[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Person k (0-based) is the husband (even k) or the wife (odd k) of family
// k / 2, and a child of family (k - 2) / 3: every family has three children.
std::string GeneratedFile(int people) {
  auto path = std::filesystem::temp_directory_path() /
              ("quorrel-bench-family-" + std::to_string(people) + ".ged");
  if (std::filesystem::exists(path)) return path.string();
  // The text goes to a side file that is renamed when complete. An interrupted run therefore
  // leaves no half-written file under the name that the check above looks for.
  std::string tmp = path.string() + ".part";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return {};
  std::string s = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
  // Text collects in s and is written out once it passes 1 MiB, which keeps memory small even for
  // 1,000,000 people. The call with force writes whatever is left at the end.
  const auto flush = [&](bool force) {
    if (s.size() > (1 << 20) || force) {
      std::fwrite(s.data(), 1, s.size(), f);
      s.clear();
    }
  };
  const int families = people / 2;
  for (int k = 0; k < people; ++k) {
    int year = 1700 + (k % 250);
    s += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME " + kGiven[k % 10] + " /" + kSurname[k % 11] +
         "/\n1 SEX " + (k % 2 ? "F" : "M") + "\n1 BIRT\n2 DATE " + std::to_string(1 + k % 28) +
         " " + kMonth[k % 12] + " " + std::to_string(year) + "\n2 PLAC Ulm\n1 DEAT\n2 DATE ABT " +
         std::to_string(year + 60) + "\n";
    // With an odd number of people the last one has no partner and no family. With 5 people there
    // are 2 families, and person 4 would belong to family 2, which doesn't exist.
    if (k / 2 < families) s += "1 FAMS @F" + std::to_string(k / 2) + "@\n";
    // Persons 0 and 1 are the founders and have no parents. Persons 2 to 4 are children of family
    // 0, and 5 to 7 of family 1.
    if (k >= 2) s += "1 FAMC @F" + std::to_string((k - 2) / 3) + "@\n";
    flush(false);
  }
  for (int j = 0; j < families; ++j) {
    s += "0 @F" + std::to_string(j) + "@ FAM\n1 HUSB @I" + std::to_string(2 * j) + "@\n1 WIFE @I" +
         std::to_string(2 * j + 1) + "@\n";
    // The reverse of the FAMC rule above, and the two have to stay in step. Family 1 lists 5, 6
    // and 7. The limit cuts off the end: with 100,000 people, family 33332 has only 99998 and
    // 99999, and later families have no children.
    for (int c = 3 * j + 2; c < 3 * j + 5 && c < people; ++c)
      s += "1 CHIL @I" + std::to_string(c) + "@\n";
    s += "1 MARR\n2 DATE " + std::to_string(1725 + j % 250) + "\n";
    flush(false);
  }
  s += "0 TRLR\n";
  flush(true);
  // Closing writes out what stdio still buffers, so it has to come before the rename.
  std::fclose(f);
  std::filesystem::rename(tmp, path);
  return path.string();
}

void BM_ReadGedcom(benchmark::State& state) {
  std::string path = GeneratedFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    q::family::FamilyModel m;
    q::family::ReadResult r = q::family::ReadFamilyFile(path, m);
    // The number of people is checked as well as the status, so a read that loses people ends the
    // benchmark instead of giving a time.
    if (r.status != q::family::ReadStatus::Ok ||
        m.people.size() != static_cast<size_t>(state.range(0))) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(m.people.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadGedcom)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same people as a compressed Gramps XML database, the events listed
// after the people that name them.
std::string GeneratedGramps(int people) {
  auto path = std::filesystem::temp_directory_path() /
              ("quorrel-bench-family-" + std::to_string(people) + ".gramps");
  if (std::filesystem::exists(path)) return path.string();
  std::string tmp = path.string() + ".part";
  // Mode "wb6" writes a gzip stream at compression level 6, so reading it back includes the
  // decompression.
  gzFile f = gzopen(tmp.c_str(), "wb6");
  if (!f) return {};
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database "
      "xmlns=\"http://gramps-project.org/xml/1.7.1/\">\n<people home=\"_p0\">\n";
  const auto flush = [&](bool force) {
    if (s.size() > (1 << 20) || force) {
      gzwrite(f, s.data(), static_cast<unsigned>(s.size()));
      s.clear();
    }
  };
  const int families = people / 2;
  for (int k = 0; k < people; ++k) {
    std::string n = std::to_string(k);
    // Handles are a letter for the sort of record plus the number: _p for people, _b and _d for
    // their births and deaths, _f for families. The eventref links name events that appear only at
    // the end of the file.
    s += "<person handle=\"_p" + n + "\" id=\"I" + n + "\"><gender>" + (k % 2 ? "F" : "M") +
         "</gender><name type=\"Birth Name\"><first>" + kGiven[k % 10] + "</first><surname>" +
         kSurname[k % 11] + "</surname></name><eventref hlink=\"_b" + n +
         "\" role=\"Primary\"/><eventref hlink=\"_d" + n + "\" role=\"Primary\"/>";
    // Parents and partners follow the same arithmetic as in the GEDCOM file, so both formats
    // describe the same families.
    if (k >= 2) s += "<childof hlink=\"_f" + std::to_string((k - 2) / 3) + "\"/>";
    if (k / 2 < families) s += "<parentin hlink=\"_f" + std::to_string(k / 2) + "\"/>";
    s += "</person>\n";
    flush(false);
  }
  s += "</people>\n<families>\n";
  for (int j = 0; j < families; ++j) {
    s += "<family handle=\"_f" + std::to_string(j) + "\" id=\"F" + std::to_string(j) +
         "\"><father hlink=\"_p" + std::to_string(2 * j) + "\"/><mother hlink=\"_p" +
         std::to_string(2 * j + 1) + "\"/>";
    for (int c = 3 * j + 2; c < 3 * j + 5 && c < people; ++c)
      s += "<childref hlink=\"_p" + std::to_string(c) + "\"/>";
    s += "</family>\n";
    flush(false);
  }
  s += "</families>\n<events>\n";
  for (int k = 0; k < people; ++k) {
    std::string n = std::to_string(k);
    int year = 1700 + (k % 250);
    // Births carry a full date, deaths only a year marked "about", matching the ABT dates of the
    // GEDCOM file.
    s += "<event handle=\"_b" + n + "\"><type>Birth</type><dateval val=\"" + std::to_string(year) +
         "-03-12\"/></event>\n<event handle=\"_d" + n + "\"><type>Death</type><dateval val=\"" +
         std::to_string(year + 60) + "\" type=\"about\"/></event>\n";
    flush(false);
  }
  s += "</events>\n</database>\n";
  flush(true);
  // gzclose writes the remaining compressed data and the gzip trailer. A rename before it would
  // publish an incomplete file.
  gzclose(f);
  std::filesystem::rename(tmp, path);
  return path.string();
}

void BM_ReadGramps(benchmark::State& state) {
  std::string path = GeneratedGramps(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    q::family::FamilyModel m;
    q::family::ReadResult r = q::family::ReadFamilyFile(path, m);
    // The birth date of person 1 is tested too. It comes from the events section, so it shows that
    // links to later records were resolved.
    if (r.status != q::family::ReadStatus::Ok ||
        m.people.size() != static_cast<size_t>(state.range(0)) || !m.people[1].birth.date) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(m.people.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadGramps)->Arg(100000)->Unit(benchmark::kMillisecond);

// Search keys for every person of a 100,000-person list: no two names
// alike, most with marks or in Cyrillic.
void BM_FoldForSearch(benchmark::State& state) {
  std::vector<std::string> names;
  for (int k = 0; k < 100000; ++k)
    names.push_back(std::string(kGiven[k % 10]) + " " + kSurname[k % 11] + " " + std::to_string(k));
  for (auto _ : state) {
    size_t total = 0;
    // The lengths are added up and handed to the library, so the compiler can't drop the folding
    // as unused.
    for (const std::string& n : names) total += q::family::FoldForSearch(n).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FoldForSearch)->Unit(benchmark::kMillisecond);

}  // namespace
