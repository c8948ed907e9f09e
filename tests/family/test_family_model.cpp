#include <gtest/gtest.h>

#include "family/family_model.h"

namespace q::family {
namespace {

// Two families: the first lists Ann as a partner through her own record, the
// second only names her; Carl is a child of the second without saying so.
FamilyModel SmallFamily() {
  FamilyModel m;
  m.people = {{.id = "I1", .given = "Ann"},
              {.id = "I2", .given = "Bob"},
              {.id = "I3", .given = "Carl"},
              {.id = "I4", .given = "Dan"}};
  m.people[0].partnerIn = {0};
  m.families = {{.id = "F1", .father = 1, .mother = 0, .children = {}, .marriage = {}},
                {.id = "F2", .father = 3, .mother = 0, .children = {2}, .marriage = {}}};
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
