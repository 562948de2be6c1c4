#pragma once
// Picking several members out of one reply dictionary. A dictionary's members are kept in name
// order, so when the wanted names are in that order too, one walk along both finds them all; a
// lookup per name would cost a search each. The names are sorted once, when the table is made.
//
//   enum { kFileName, kPicDes };
//   static const JsonMembers<2> names({"FileName", "PicDes"});
//   const auto found = names.find(photo);  // found[kPicDes]: the member, or null

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace app {

template <std::size_t N>
class JsonMembers {
 public:
  using Found = std::array<const platform::Json*, N>;

  explicit JsonMembers(const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i) sorted_[i] = {names[i], i};
    std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  }

  // The members of `dict` by the names given, in their order; null for a name the dictionary does
  // not hold and for every name when `dict` is not a dictionary.
  Found find(const platform::Json& dict) const {
    Found found{};
    if (!dict.is_object()) return found;
    const auto& members = dict.get_ref<const platform::Json::object_t&>();
    // A dictionary far larger than the list of names is cheaper searched name by name.
    if (members.size() > 8 * N) {
      for (const auto& entry : sorted_) {
        const auto it = members.find(entry.name);
        if (it != members.end()) found[entry.index] = &it->second;
      }
      return found;
    }
    auto member = members.begin();
    for (const auto& entry : sorted_) {
      int order = 0;
      while (member != members.end() && (order = member->first.compare(entry.name)) < 0) ++member;
      if (member == members.end()) break;
      if (order == 0) found[entry.index] = &member->second;
    }
    return found;
  }

 private:
  struct Entry {
    std::string_view name;
    std::size_t index = 0;
  };
  std::array<Entry, N> sorted_{};
};

// A found member as a text: a text as it is, a number or bool as platform::numberText(); none for
// a missing member and for any other kind (the rule of platform::stringForKey).
inline std::optional<std::string> memberText(const platform::Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_string()) return value->get_ref<const std::string&>();
  return platform::numberText(*value);
}

// A found member as an integer, by the rule of platform::integerForKey: a number's integer part
// (saturating), a text's leading integer, a bool as 1 or 0; 0 for a missing member or any other
// kind.
inline int64_t memberInteger(const platform::Json* value) {
  if (value == nullptr) return 0;
  if (value->is_string()) return platform::integerValue(value->get_ref<const std::string&>());
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_unsigned()) {
    const uint64_t u = value->get<uint64_t>();
    return u > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(u);
  }
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_number_float()) return platform::saturatingInteger(value->get<double>());
  return 0;
}

// A model's text members by reply name, in a table the model declares once:
//   static constexpr TextMember<M> kTexts[] = {{"price", &M::price}, {"year", &M::year}};
template <class M>
using TextMember = std::pair<std::string_view, std::optional<std::string> M::*>;

// The names of `texts`, then of `extra`: what is found for texts[i] is found[i], for extra[j]
// found[N + j].
template <class M, std::size_t N, std::size_t X = 0>
JsonMembers<N + X> textMemberNames(const TextMember<M> (&texts)[N], const std::array<std::string_view, X>& extra = {}) {
  std::array<std::string_view, N + X> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = texts[i].first;
  for (std::size_t j = 0; j < X; ++j) names[N + j] = extra[j];
  return JsonMembers<N + X>(names);
}

// Sets each member of `texts` from what was found for it (found[i], see textMemberNames) by
// memberText's rule.
template <class M, std::size_t N, std::size_t F>
void setTextMembers(M& model, const TextMember<M> (&texts)[N], const std::array<const platform::Json*, F>& found) {
  static_assert(F >= N, "a name was looked up for every text");
  for (std::size_t i = 0; i < N; ++i) model.*texts[i].second = memberText(found[i]);
}

}  // namespace app
