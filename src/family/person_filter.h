// Finding people of a family file by part of their name (or ID) as the user
// types: every name is folded once, so that a keystroke only scans.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "family/family_model.h"

namespace q::family {

class PersonFilter {
 public:
  // With `ids`, a person's ID is searched as well as the name.
  explicit PersonFilter(const FamilyModel& model, bool ids = true);
  // The people whose name (or ID) contains `text` (case- and accent-blind),
  // in file order; everyone for an empty text. A text that extends the
  // previous one only looks among the previous result.
  const std::vector<int32_t>& Filter(std::string_view text);
  const std::vector<int32_t>& Shown() const { return shown_; }

 private:
  std::vector<std::string> keys_;  // folded "name\tid" (or "name") per person
  std::string lastKey_;
  bool haveLast_ = false;
  std::vector<int32_t> shown_;
};

}  // namespace q::family
