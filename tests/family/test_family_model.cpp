#include <gtest/gtest.h>

#include "family/family_model.h"

namespace q::family {
namespace {

// Two families: the first lists Ann as a partner through her own record, the
// second only names her; Carl is a child of the second without saying so.
FamilyModel SmallFamily() {
  FamilyModel m;
  for (const char* name : {"Ann", "Bob", "Carl", "Dan"}) {
    Person p;
    p.id = "I" + std::to_string(m.people.size() + 1);
    p.given = name;
    m.people.push_back(p);
  }
  m.people[0].partnerIn = {0};
  m.families.resize(2);
  m.families[0].id = "F1";
  m.families[0].father = 1;
  m.families[0].mother = 0;
  m.families[1].id = "F2";
  m.families[1].father = 3;
  m.families[1].mother = 0;
  m.families[1].children = {2};
  m.Index();
  return m;
}

TEST(FamilyModel, PartnerFamiliesFollowTheRecordThenTheFile) {
  FamilyModel m = SmallFamily();
  EXPECT_EQ(m.PartnerFamilies(0), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(m.PartnerFamilies(3), (std::vector<int32_t>{1}));
  EXPECT_EQ(m.ParentFamily(2), 1);
  EXPECT_EQ(m.ParentFamily(0), -1);
  EXPECT_EQ(m.Partner(1, 0), 3);
  EXPECT_EQ(m.Partner(1, 2), -1);
}

TEST(FamilyModel, FindsPeopleWithOrWithoutAtSigns) {
  FamilyModel m = SmallFamily();
  EXPECT_EQ(m.FindPerson("I3"), 2);
  EXPECT_EQ(m.FindPerson("@I3@"), 2);
  EXPECT_EQ(m.FindPerson("I9"), -1);
}

}  // namespace
}  // namespace q::family
