#include "family/person_filter.h"

#include "family/chart_builder.h"

namespace q::family {

PersonFilter::PersonFilter(const FamilyModel& model) {
  keys_.reserve(model.people.size());
  for (const Person& p : model.people) keys_.push_back(FoldForSearch(DisplayName(p) + '\t' + p.id));
  Filter({});
}

const std::vector<int32_t>& PersonFilter::Filter(std::string_view text) {
  std::string key = FoldForSearch(text);
  const bool narrower =
      haveLast_ && key.size() >= lastKey_.size() && key.compare(0, lastKey_.size(), lastKey_) == 0;
  if (key.empty()) {
    shown_.resize(keys_.size());
    for (size_t i = 0; i < keys_.size(); ++i) shown_[i] = static_cast<int32_t>(i);
  } else if (narrower) {
    size_t kept = 0;
    for (int32_t i : shown_)
      if (keys_[static_cast<size_t>(i)].find(key) != std::string::npos) shown_[kept++] = i;
    shown_.resize(kept);
  } else {
    shown_.clear();
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i].find(key) != std::string::npos) shown_.push_back(static_cast<int32_t>(i));
  }
  lastKey_ = std::move(key);
  haveLast_ = true;
  return shown_;
}

}  // namespace q::family
