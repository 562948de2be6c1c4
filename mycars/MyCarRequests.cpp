/*
 * Builds the parameters of the followed and bid list requests and reads their replies. Both
 * requests keep their paging values in a MyCarListPaging, whose req() becomes the JSON text sent
 * as "req"; both replies take their rows from "items" and their position from cursorOf. The page
 * sends a reply's splitPoint back with its next request, so the two halves must agree on it. The
 * followed request has two further forms, violation and count, told apart by action_.
 */
#include "mycars/KDMAttentionCarsListAPI.h"
#include "mycars/KDMBidCarListAPI.h"
#include "mycars/MyCarListPaging.h"

namespace app {

namespace {

constexpr char kDefaultPageSize[] = "20";

// A null list gives no rows, so the callers can pass on the result of requiredList unchecked.
template <class Item>
std::vector<std::shared_ptr<Item>> itemsOf(const platform::Json* items) {
  if (items == nullptr) return {};
  return KDMNetworkModelBase::objectsWithArrayOfDictionaries<Item>(*items);
}

}  // namespace

MyCarListPaging::MyCarListPaging(Text dealerId, Text pageSize, Text splitPoint, Text currentPublishId, Text currentPage)
    : dealerId(std::move(dealerId)),
      pageSize(std::move(pageSize)),
      splitPoint(std::move(splitPoint)),
      currentPublishId(std::move(currentPublishId)),
      currentPage(std::move(currentPage)) {}

// The defaults replace only a missing value. A pageSize that is present but empty goes out as "",
// not as "20".
platform::Json MyCarListPaging::req() const {
  return {{"vendorId", dealerId.value_or("")},
          {"pageSize", pageSize.value_or(kDefaultPageSize)},
          {"splitPoint", splitPoint.value_or("")},
          {"currentPublishId", currentPublishId.value_or("")},
          {"currentPage", currentPage.value_or("")}};
}

MyCarListPaging::Cursor MyCarListPaging::cursorOf(const std::optional<platform::Json>& dictionary) {
  Cursor cursor;
  // No dictionary, or one that is not an object, gives the default cursor: index 0, page 0 and no
  // texts. The page takes index 0 as an ordinary page and counts up by one.
  if (!dictionary || !dictionary->is_object()) return cursor;
  cursor.splitPoint = platform::stringForKey(*dictionary, "splitPoint");
  cursor.currentPage = platform::integerForKey(*dictionary, "currentPage");
  cursor.index = platform::integerForKey(*dictionary, "index");
  cursor.ticks = platform::stringForKey(*dictionary, "ticks");
  return cursor;
}

// ---- followed cars ----

KDMAttentionCarsListAPI::KDMAttentionCarsListAPI(Text sessionId, Text dealerId, Text pageSize, Text splitPoint,
                                                 Text currentPublishId, Text currentPage)
    : KDMAttentionCarsListAPI(std::move(sessionId), std::move(dealerId), std::move(pageSize), std::move(splitPoint),
                              std::move(currentPublishId), std::move(currentPage), false) {}

KDMAttentionCarsListAPI::KDMAttentionCarsListAPI(Text sessionId, Text dealerId, Text pageSize, Text splitPoint,
                                                 Text currentPublishId, Text currentPage, bool isViolation)
    : sessionId_(std::move(sessionId)),
      paging_(std::move(dealerId), std::move(pageSize), std::move(splitPoint), std::move(currentPublishId),
              std::move(currentPage)) {
  // Otherwise action_ stays as its declaration leaves it, and params() adds "action" just for the
  // two texts it knows.
  if (isViolation) action_ = "violation";
}

// The count form needs the dealer alone; the other paging values stay unset, and params() does not
// send them.
KDMAttentionCarsListAPI::KDMAttentionCarsListAPI(Text sessionId, Text dealerId)
    : sessionId_(std::move(sessionId)), action_("filterCount") {
  paging_.dealerId = std::move(dealerId);
}

// The count form sends a "req" with only "vendorId", while the plain and violation forms send the
// full paging values. An action_ without a value equals neither text, so it is dereferenced only
// when it holds one of them.
KDMParams KDMAttentionCarsListAPI::params() const {
  KDMParams params{{"sessionId", sessionId_.value_or("")}};
  const bool countForm = action_ == "filterCount";
  if (countForm || action_ == "violation") params.emplace("action", *action_);
  const platform::Json req =
      countForm ? platform::Json{{"vendorId", paging_.dealerId.value_or("")}} : paging_.req();
  params.emplace("req", platform::convertJsonToString(req));
  return params;
}

void KDMAttentionCarsListResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  // The base reads the dictionary before the list does, so the result code and the rows come from
  // the same reply.
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  requiredData(dictionary);  // the count form too
  attentionCarArr_ = itemsOf<CarListPostItem>(requiredList(dictionary, "items"));
  cursor_ = MyCarListPaging::cursorOf(dictionary);
  // Read on its own rather than from the rows, since a count reply is asked for without paging.
  // Without an object count_ keeps its earlier value.
  if (dictionary && dictionary->is_object()) count_ = platform::integerForKey(*dictionary, "count");
}

// ---- cars bid on ----

KDMBidCarListAPI::KDMBidCarListAPI(Text sessionId, Text dealerId, Text pageSize, Text splitPoint,
                                   Text currentPublishId, Text currentPage)
    : sessionId_(std::move(sessionId)),
      paging_(std::move(dealerId), std::move(pageSize), std::move(splitPoint), std::move(currentPublishId),
              std::move(currentPage)) {}

KDMParams KDMBidCarListAPI::params() const {
  return {{"sessionId", sessionId_.value_or("")}, {"req", platform::convertJsonToString(paging_.req())}};
}

// Differs from the followed reply in its row type and in having no count; the cursor is read by
// the same rule, so takeCars can treat both alike.
void KDMBidCarListResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  bidCarArr_ = itemsOf<CarListPost_BidCarItem>(requiredList(dictionary, "items"));
  cursor_ = MyCarListPaging::cursorOf(dictionary);
}

}  // namespace app
