/*
 * Answers lookups on a filled family model: a person by ID, and the families that tie people
 * together as partners, parents and children. Index builds three tables from the people and
 * families lists, and the queries combine these with each person's own links. It must run again
 * after those lists change, or the tables go stale. Unknown or out-of-range arguments give -1 or
 * an empty list.
 */
#include "family/family_model.h"

namespace q::family {

namespace {
std::string_view BareId(std::string_view id) {
  if (id.size() >= 2 && id.front() == '@' && id.back() == '@') id = id.substr(1, id.size() - 2);
  return id;
}
}  // namespace

void FamilyModel::Index() {
  byId_.clear();
  byId_.reserve(people.size());
  // emplace keeps the existing entry, so of two people with the same ID the first is found.
  for (size_t i = 0; i < people.size(); ++i) byId_.emplace(people[i].id, static_cast<int32_t>(i));

  extraPartnerFamilies_.assign(people.size(), {});
  firstChildFamily_.assign(people.size(), -1);
  const auto valid = [&](int32_t p) { return p >= 0 && static_cast<size_t>(p) < people.size(); };
  const auto lists = [](const std::vector<int32_t>& v, int32_t f) {
    for (int32_t x : v)
      if (x == f) return true;
    return false;
  };
  for (size_t f = 0; f < families.size(); ++f) {
    const Family& fam = families[f];
    const auto fi = static_cast<int32_t>(f);
    for (int32_t p : {fam.father, fam.mother}) {
      // The second list test keeps a family from being added twice when father and mother are the
      // same person.
      if (!valid(p) || lists(people[p].partnerIn, fi) || lists(extraPartnerFamilies_[p], fi))
        continue;
      extraPartnerFamilies_[p].push_back(fi);
    }
    for (int32_t c : fam.children)
      if (valid(c) && firstChildFamily_[c] < 0) firstChildFamily_[c] = fi;
  }
}

int32_t FamilyModel::FindPerson(std::string_view id) const {
  auto it = byId_.find(std::string(BareId(id)));
  return it == byId_.end() ? -1 : it->second;
}

std::vector<int32_t> FamilyModel::PartnerFamilies(int32_t person) const {
  std::vector<int32_t> out;
  if (person < 0 || static_cast<size_t>(person) >= people.size()) return out;
  for (int32_t f : people[person].partnerIn)
    if (f >= 0 && static_cast<size_t>(f) < families.size()) out.push_back(f);
  // Before Index has run this table is empty, and only the person's own list counts.
  if (static_cast<size_t>(person) < extraPartnerFamilies_.size())
    out.insert(out.end(), extraPartnerFamilies_[person].begin(),
               extraPartnerFamilies_[person].end());
  return out;
}

int32_t FamilyModel::ParentFamily(int32_t person) const {
  if (person < 0 || static_cast<size_t>(person) >= people.size()) return -1;
  for (int32_t f : people[person].childOf)
    if (f >= 0 && static_cast<size_t>(f) < families.size()) return f;
  return static_cast<size_t>(person) < firstChildFamily_.size() ? firstChildFamily_[person] : -1;
}

int32_t FamilyModel::Partner(int32_t family, int32_t person) const {
  if (family < 0 || static_cast<size_t>(family) >= families.size()) return -1;
  const Family& f = families[family];
  if (f.father == person) return f.mother;
  if (f.mother == person) return f.father;
  return -1;
}

}  // namespace q::family
