// The catalogue requests and replies: the three share how a reply's "data" list becomes groups.
#include "core/net/Signatures.h"
#include "valuation/KDMCarModelAPI.h"
#include "valuation/KDMCarSerialAPI.h"
#include "valuation/KDMCarSerialtrimAPI.h"

namespace app {

namespace {

// A null list gives an empty vector, so the three responses below can assign the result without a
// check of their own, and a reply without a usable list leaves no groups from an earlier one.
template <class Group>
std::vector<std::shared_ptr<Group>> groupsOf(const platform::Json* data) {
  if (data == nullptr) return {};
  return KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<Group>(*data);
}

}  // namespace

KDMCarModelAPI::KDMCarModelAPI() : token_(saltedToken({})) {}

KDMParams KDMCarSerialAPI::params() const {
  // One local feeds both the token and the parameter, so the two cannot disagree; an unset brand
  // counts as the empty string in both.
  const std::string name = modelname.value_or("");
  return {{"token", saltedToken({name})}, {"modelname", name}};
}

KDMParams KDMCarSerialtrimAPI::params() const {
  const std::string id = serialid.value_or("");
  // Only the series id enters the token: a change of modelname or serialname alters the request
  // but not its token, while a new serialid alters both.
  return {{"token", saltedToken({id})},
          {"modelname", modelname.value_or("")},
          {"serialid", id},
          {"serialname", serialname.value_or("")}};
}

void KDMCarModelResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  carSetModelArray = groupsOf<KDMCarValuationCarSet>(requiredList(dictionary, "data"));
}

void KDMCarSerialResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  carSerialArray = groupsOf<KDMCarValuationCarSerialModelSet>(requiredList(dictionary, "data"));
}

void KDMCarSerialtrimResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  carSerialTrimArray = groupsOf<KDMCarValuationCarSerialTrimModelSet>(requiredList(dictionary, "data"));
}

}  // namespace app
