/*
 * Builds the parameters of two paged list requests and reads their answers. The bought-car request
 * packs its paging state into one JSON text under req, while the sold-car request sends flat
 * parameters with a token made from the dealer id. Both responses run the base parsing first, then
 * turn the listed objects into records and keep the position the server reports.
 */
#include "core/net/Signatures.h"
#include "core/session/UserManager.h"
#include "mycars/KDMBoughtCarListAPI.h"
#include "mycars/KDMSoldCarAPI.h"

namespace app {

namespace {
// Gives no value both when nobody is signed in and when the user has no session id.
std::optional<std::string> signedInSession() {
  const auto user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}
}  // namespace

KDMBoughtCarListAPI::KDMBoughtCarListAPI(Text sessionId, Text dealerId, Text pageSize, Text splitPoint,
                                         Text currentPublishId, Text currentPage, int64_t type)
    : sessionId_(std::move(sessionId)),
      paging_(std::move(dealerId), std::move(pageSize), std::move(splitPoint), std::move(currentPublishId),
              std::move(currentPage)),
      type_(type) {}

KDMParams KDMBoughtCarListAPI::params() const {
  platform::Json req = paging_.req();
  // The type travels inside req as text, so 1 is sent as "1".
  req["after"] = std::to_string(type_);
  return {{"sessionId", sessionId_.value_or("")}, {"req", platform::convertJsonToString(req)}};
}

void KDMBoughtCarListResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  if (const auto* items = requiredList(dictionary, "items")) {
    boughtCarArr_ = KDMNetworkModelBase::objectsWithArrayOfDictionaries<CarListPost_BoughtCarItem>(*items);
  }
  cursor_ = MyCarListPaging::cursorOf(dictionary);
}

// The session is read when the request is created, not when params() runs, so a later sign-in does
// not change it.
KDMSoldCarAPI::KDMSoldCarAPI(Text dealerId, int64_t perPageNumber, int64_t currentPage, Text pCarId,
                             int64_t loadedPageNum)
    : sessionId_(signedInSession()),
      dealerId_(std::move(dealerId)),
      perPageNum_(perPageNumber),
      currentPage_(currentPage),
      pCarId_(std::move(pCarId)),
      loadedPageNum_(loadedPageNum) {}

std::string KDMSoldCarAPI::tokenForDealer(const std::string& dealerId) { return saltedToken({dealerId}); }

KDMParams KDMSoldCarAPI::params() const {
  // One value feeds both dealer_id and the token, so the token belongs to the id that is sent.
  const std::string dealer = dealerId_.value_or("");
  return {{"dealer_id", dealer},
          {"p_car_id", pCarId_.value_or("")},
          {"per_page_num", std::to_string(perPageNum_)},
          {"page", std::to_string(currentPage_)},
          {"loaded_page_num", loadedPageNum_},
          {"token", tokenForDealer(dealer)},
          {"sessionId", sessionId_}};
}

void KDMSoldCarResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  if (const auto* data = requiredList(dictionary, "data")) {
    dataArr_ = KDMNetworkModelBase::objectsWithArrayOfDictionaries<SoldoutCarItem>(*data);
  }
  // Without a JSON object to read from, retIndex_ keeps its earlier value.
  if (!dictionary || !dictionary->is_object()) return;
  retIndex_ = platform::integerForKey(*dictionary, "p_car_id_index");
}

}  // namespace app
