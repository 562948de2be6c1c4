#include "core/net/NetworkResponseBase.h"

#include <map>
#include <mutex>

namespace app {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, KDMNetworkResponseBase::Factory, std::less<>> factories;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

// The plain base answers requests of the plain request base (a request made by apiWithURL).
KDM_REGISTER_RESPONSE_CLASS(KDMNetworkResponseBase);

void KDMNetworkResponseBase::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  const platform::Json none;
  const platform::Json& dict = dictionary ? *dictionary : none;
  if (&dictionary != &originalDict_) originalDict_ = dictionary;
  missingList_.reset();
  missingPayload_.reset();
  message_ = platform::stringForKey(dict, "message");
  phpResultCode_ = platform::stringForKey(dict, "code");
  phpResult_ = convertPhpResultCode(phpResultCode_);
}

void KDMNetworkResponseBase::initWithOwnedDictionary(std::optional<platform::Json> dictionary) {
  // A reply's tree costs about as much to copy as to parse.
  originalDict_ = std::move(dictionary);
  initWithDictionary(originalDict_);
}

bool KDMNetworkResponseBase::claimsSuccess() const {
  if (resultCode_) return result_ == 0;
  return !phpResultCode_ || phpResult_ == 0;
}

namespace {

const platform::Json* objectOf(const std::optional<platform::Json>& dictionary) {
  return dictionary && dictionary->is_object() ? &*dictionary : nullptr;
}

const platform::Json* memberOf(const platform::Json* object, std::string_view key) {
  if (object == nullptr || !object->is_object()) return nullptr;
  const auto member = object->find(key);
  return member == object->end() ? nullptr : &*member;
}

}  // namespace

const platform::Json* KDMNetworkResponseBase::requiredList(const std::optional<platform::Json>& dictionary,
                                                           std::string_view key) {
  return requiredList(objectOf(dictionary), key);
}

const platform::Json* KDMNetworkResponseBase::requiredList(const platform::Json* object, std::string_view key) {
  const auto* member = memberOf(object, key);
  if (member != nullptr && member->is_array()) return member;
  missingList_ = std::string(key);
  return nullptr;
}

const platform::Json* KDMNetworkResponseBase::requiredData(const std::optional<platform::Json>& dictionary) {
  if (const auto* object = objectOf(dictionary)) return object;
  requiredMemberMissing("data");
  return nullptr;
}

const platform::Json* KDMNetworkResponseBase::requiredObject(const std::optional<platform::Json>& dictionary,
                                                             std::string_view key) {
  return requiredObject(objectOf(dictionary), key);
}

const platform::Json* KDMNetworkResponseBase::requiredObject(const platform::Json* object, std::string_view key) {
  const auto* member = memberOf(object, key);
  if (member != nullptr && member->is_object()) return member;
  requiredMemberMissing(key);
  return nullptr;
}

const platform::Json* KDMNetworkResponseBase::requiredValue(const std::optional<platform::Json>& dictionary,
                                                            std::string_view key) {
  return requiredValue(objectOf(dictionary), key);
}

const platform::Json* KDMNetworkResponseBase::requiredValue(const platform::Json* object, std::string_view key) {
  const auto* member = memberOf(object, key);
  if (member != nullptr && !member->is_null()) return member;
  requiredMemberMissing(key);
  return nullptr;
}

void KDMNetworkResponseBase::requiredMemberMissing(std::string_view key) {
  if (!missingPayload_) missingPayload_ = std::string(key);
}

int64_t KDMNetworkResponseBase::convertResultCode(const std::optional<std::string>& code) const {
  if (!code) return 10;
  if (*code == "0" || *code == "1") return 0;
  if (*code == "2") return 1;
  if (*code == "3") return 2;
  if (*code == "-1") return 3;
  if (*code == "99") return 4;
  return 10;
}

int64_t KDMNetworkResponseBase::convertPhpResultCode(const std::optional<std::string>& code) const {
  if (code && (*code == "1" || *code == "2")) return 0;
  return 10;
}

std::string KDMNetworkResponseBase::responseClassNameForAPIClass(std::string_view apiClassName) {
  std::string name;
  name.reserve(apiClassName.size() + 8);
  for (std::size_t i = 0; i < apiClassName.size();) {
    if (apiClassName.substr(i, 3) == "API") {
      name += "Response";
      i += 3;
    } else {
      name += apiClassName[i++];
    }
  }
  return name;
}

KDMNetworkResponseBase::Factory KDMNetworkResponseBase::responseClassForAPIClass(std::string_view apiClassName) {
  const std::string name = responseClassNameForAPIClass(apiClassName);
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto found = r.factories.find(name);
  return found == r.factories.end() ? Factory{} : found->second;
}

bool KDMNetworkResponseBase::registerResponseClass(std::string className, Factory factory) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories[std::move(className)] = std::move(factory);
  return true;
}

}  // namespace app
