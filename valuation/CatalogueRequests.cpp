// The catalogue requests and replies: the three share how a reply's "data" becomes groups.
#include "core/net/Signatures.h"
#include "valuation/KDMCarModelAPI.h"
#include "valuation/KDMCarSerialAPI.h"
#include "valuation/KDMCarSerialtrimAPI.h"

namespace app {

namespace {

template <class Group>
std::vector<std::shared_ptr<Group>> groupsUnderData(const std::optional<platform::Json>& dictionary) {
  if (!dictionary || !dictionary->is_object()) return {};
  auto data = dictionary->find("data");
  if (data == dictionary->end()) return {};
  return KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<Group>(*data);
}

}  // namespace

KDMCarModelAPI::KDMCarModelAPI() : token_(saltedToken({})) {}

KDMParams KDMCarSerialAPI::params() const {
  const std::string name = modelname.value_or("");
  return {{"token", saltedToken({name})}, {"modelname", name}};
}

KDMParams KDMCarSerialtrimAPI::params() const {
  const std::string id = serialid.value_or("");
  return {{"token", saltedToken({id})},
          {"modelname", modelname.value_or("")},
          {"serialid", id},
          {"serialname", serialname.value_or("")}};
}

void KDMCarModelResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  carSetModelArray = groupsUnderData<KDMCarValuationCarSet>(dictionary);
}

void KDMCarSerialResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  carSerialArray = groupsUnderData<KDMCarValuationCarSerialModelSet>(dictionary);
}

void KDMCarSerialtrimResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  carSerialTrimArray = groupsUnderData<KDMCarValuationCarSerialTrimModelSet>(dictionary);
}

}  // namespace app
