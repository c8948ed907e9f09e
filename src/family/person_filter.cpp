/*
 * Builds one folded search key per person up front and answers each search by looking for the
 * folded text inside those keys. Keys, the last search text and the last result are kept between
 * calls, so each call of Filter depends on the one before. Results are positions in the model's
 * people, valid while that list is unchanged.
 */
#include "family/person_filter.h"

#include <algorithm>
#include <unordered_map>

#include "family/chart_builder.h"

namespace q::family {
namespace {

// Transliteration writes the soft and hard signs as ' and ": marks nobody
// types when looking for Olga.
std::string searchKey(std::string_view text) {
  std::string key = FoldForSearch(text);
  key.erase(std::remove_if(key.begin(), key.end(), [](char c) { return c == '\'' || c == '"'; }),
            key.end());
  return key;
}

}  // namespace

PersonFilter::PersonFilter(const FamilyModel& model, bool ids) {
  // Names repeat (the same surnames, the same given names), and folding one
  // costs a transliteration: each distinct piece is folded once.
  std::unordered_map<std::string, std::string> folded;
  auto fold = [&](const std::string& piece) -> const std::string& {
    auto it = folded.find(piece);
    // References to map values survive later insertions, so the returned one stays good.
    if (it == folded.end()) it = folded.emplace(piece, searchKey(piece)).first;
    return it->second;
  };
  keys_.reserve(model.people.size());
  for (const Person& p : model.people) {
    std::string key;
    if (p.given.empty() && p.surname.empty() && p.suffix.empty()) key = fold(DisplayName(p));
    for (const std::string* piece : {&p.given, &p.surname, &p.suffix}) {
      if (piece->empty()) continue;
      if (!key.empty()) key += ' ';
      key += fold(*piece);
    }
    if (ids) {
      // The tab keeps a search from matching across the end of a name and the start of an ID.
      key += '\t';
      key += searchKey(p.id);
    }
    keys_.push_back(std::move(key));
  }
  Filter({});
}

const std::vector<int32_t>& PersonFilter::Filter(std::string_view text) {
  std::string key = searchKey(text);
  // After "an", the key "ann" can only match people already shown.
  const bool narrower =
      haveLast_ && key.size() >= lastKey_.size() && key.compare(0, lastKey_.size(), lastKey_) == 0;
  if (key.empty()) {
    shown_.resize(keys_.size());
    for (size_t i = 0; i < keys_.size(); ++i) shown_[i] = static_cast<int32_t>(i);
  } else if (narrower) {
    size_t kept = 0;
    // Compacts in place: kept never passes the position being read.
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
