#include "core/net/ModelBase.h"

#include <algorithm>

namespace app {

// The table is kept in the order of the names, which is the order of a JSON object's members, so
// a model is filled in one walk along both.
void ModelFields::add(Field field) {
  const auto at = std::lower_bound(fields_.begin(), fields_.end(), field.name,
                                   [](const Field& f, const std::string& name) { return f.name < name; });
  if (at != fields_.end() && at->name == field.name) {
    *at = std::move(field);
  } else {
    fields_.insert(at, std::move(field));
  }
}

std::vector<std::string> ModelFields::names() const {
  std::vector<std::string> out;
  out.reserve(fields_.size());
  for (const auto& f : fields_) out.push_back(f.name);
  return out;
}

KDMNetworkModelBase::KDMNetworkModelBase(const platform::Json& /*dictionary*/) {}

const ModelFields& KDMNetworkModelBase::fields() const {
  static const ModelFields none;
  return none;
}

void KDMNetworkModelBase::reflectDataFromJsonObject(const platform::Json& source) {
  if (!source.is_object()) return;
  const auto& table = fields().fields_;
  const auto& members = source.get_ref<const platform::Json::object_t&>();
  // A missing or null member keeps the field's value. Both are in name order: one walk along the
  // two, unless the object is much larger than the table, where looking each name up is less.
  if (members.size() > 8 * table.size()) {
    for (const auto& field : table) {
      const auto it = members.find(field.name);
      if (it != members.end() && !it->second.is_null()) field.fill(*this, it->second);
    }
    return;
  }
  auto member = members.begin();
  for (const auto& field : table) {
    int order = 0;
    while (member != members.end() && (order = member->first.compare(field.name)) < 0) ++member;
    if (member == members.end()) return;
    if (order == 0 && !member->second.is_null()) field.fill(*this, member->second);
  }
}

platform::Json KDMNetworkModelBase::dictionaryFromProperties() const {
  platform::Json out = platform::Json::object();
  for (const auto& field : fields().fields_)
    if (auto value = field.read(*this)) out[field.name] = std::move(*value);
  return out;
}

std::vector<std::string> KDMNetworkModelBase::propertyKeys() const { return fields().names(); }

}  // namespace app
