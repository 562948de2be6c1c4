#include "core/net/ModelBase.h"

#include <algorithm>

namespace app {

void ModelFields::add(Field field) {
  const auto same = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return f.name == field.name; });
  if (same != fields_.end()) {
    *same = std::move(field);
  } else {
    fields_.push_back(std::move(field));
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
  for (const auto& field : fields().fields_) {
    const auto it = source.find(field.name);
    if (it == source.end() || it->is_null()) continue;  // missing or null: keep the value
    field.fill(*this, *it);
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
