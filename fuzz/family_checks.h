// What must hold after any family file has been read, right or wrong: a
// failed read leaves an empty model, a good one only links that exist.
#pragma once
#include <cstdlib>
#include <string_view>

#include "family/family_model.h"

// Reads the bytes into a fresh model and aborts on the first broken rule, which the fuzzer sees as
// a crash. A failed read is checked for its empty model and error description and returns early.
// After a good read, the indices held by families and people are tested against the lists they
// point into, and the text conversion and family lookups are tried on each person.
inline void CheckFamilyRead(std::string_view bytes) {
  using namespace q::family;
  FamilyModel m;
  ReadResult r = ReadFamilyBytes(bytes, "fuzz", m);
  if (r.status != ReadStatus::Ok) {
    if (!m.people.empty() || !m.families.empty()) std::abort();
    if (DescribeReadError("fuzz", r).empty()) std::abort();
    // Only a syntax error may name a line; other failures must leave it 0.
    if (r.line != 0 && r.status != ReadStatus::Syntax) std::abort();
    return;
  }
  const auto person = [&](int32_t p) { return p >= 0 && static_cast<size_t>(p) < m.people.size(); };
  const auto family = [&](int32_t f) {
    return f >= 0 && static_cast<size_t>(f) < m.families.size();
  };
  for (const Family& f : m.families) {
    // -1 stands for no parent and is allowed; other values must index people.
    if ((f.father != -1 && !person(f.father)) || (f.mother != -1 && !person(f.mother)))
      std::abort();
    for (int32_t c : f.children)
      if (!person(c)) std::abort();
    if (f.marriage.date && !f.marriage.present) std::abort();
  }
  for (size_t i = 0; i < m.people.size(); ++i) {
    const Person& p = m.people[i];
    for (int32_t f : p.childOf)
      if (!family(f)) std::abort();
    for (int32_t f : p.partnerIn)
      if (!family(f)) std::abort();
    for (const FamilyEvent* e : {&p.birth, &p.baptism, &p.death, &p.burial})
      if (e->date && (!e->present || (e->date->year && e->date->text.empty()))) std::abort();
    // The texts a chart would take from the person.
    int32_t replaced = 0;
    // A tab, line end or null left in the text would break up a tab-separated row.
    std::string text = ToWindows1252(p.given + " " + p.surname + " " + p.suffix, &replaced);
    if (replaced < 0) std::abort();
    for (char c : text)
      if (c == '\t' || c == '\r' || c == '\n' || c == '\0') std::abort();
    (void)FoldForSearch(p.given + " " + p.surname);
    int32_t parents = m.ParentFamily(static_cast<int32_t>(i));
    if (parents != -1 && !family(parents)) std::abort();
    for (int32_t f : m.PartnerFamilies(static_cast<int32_t>(i)))
      if (!family(f)) std::abort();
  }
  if (m.homePerson != -1 && !person(m.homePerson)) std::abort();
}
