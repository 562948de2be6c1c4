/*
 * Carries a tap on a car row through checks, one server request and back to the row. The request
 * and its answer know the car by its publish id alone; row positions are looked up again when the
 * answer comes, so no row pointer or index is kept across the wait. Only a reply with result 0
 * reaches applyToggled, which tells the other lists first and then writes the new mark.
 */
#include "discovery/CarFollowToggle.h"

#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "platform/foundation/Text.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

using MaskType = TaviProgressHUD::MaskType;

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

// The first match wins if an id occurs twice. A row without an id never matches, not even an empty
// `auctionId`.
std::optional<std::size_t> rowOfCar(const CarFollowToggle::Rows& rows, const std::string& auctionId) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i]->Id == auctionId) return i;
  return std::nullopt;
}

}  // namespace

CarFollowToggle::CarFollowToggle(RowsOf rows, CellOf cells) : rows_(std::move(rows)), cells_(std::move(cells)) {}

CarFollowToggle::~CarFollowToggle() { cancel(); }

void CarFollowToggle::cancel() {
  if (api_) api_->cancel();
}

// Checks run from cheap to specific, and the mark in the row stays as it is until the server has
// agreed.
void CarFollowToggle::payAttentionToACar(int64_t row) {
  if (api_ && api_->isRequesting()) return;
  Rows* rows = rows_ ? rows_() : nullptr;
  // With three rows, 0 to 2 pass; -1 and 3 end here, as does a list that has gone.
  if (!rows || row < 0 || static_cast<std::size_t>(row) >= rows->size()) {
    TaviProgressHUD::showErrorWithStatus("关注失败，请稍后再试！", MaskType::None);
    return;
  }
  const auto& item = *(*rows)[static_cast<std::size_t>(row)];
  const bool followed = platform::boolValue(item.isAttention.value_or(""));
  // Only unfollowing is barred: with isBid "1" and isAttention "0" the tap goes on and follows the
  // car.
  if (platform::boolValue(item.isBid.value_or("")) && followed) {
    TaviProgressHUD::showErrorWithStatus("已出价的拍品不能进行取消关注操作", MaskType::None);
    return;
  }
  // Both ids are dereferenced below, so none and "" must be turned away here.
  if (!present(item.Id) || !present(item.carSourceID)) {
    TaviProgressHUD::showErrorWithStatus("关注失败，请稍后再试！", MaskType::None);
    return;
  }
  payAttentionToThisAuction(*item.Id, *item.carSourceID, !followed);
}

void CarFollowToggle::payAttentionToThisAuction(const std::string& auctionId, const std::string& carSourceId,
                                                bool toPayAttention) {
  // Taps are held back while a request runs, but a direct call is not: it replaces the running
  // request.
  cancel();
  auto user = UserManager::sharedInstance().currentUser();
  api_ = std::make_shared<KDMPayAttentionAPI>(user ? user->sessionId : std::nullopt, auctionId, carSourceId);
  // The request is owned by this object and keeps the block, so a strong capture would be a cycle
  // that keeps both alive.
  std::weak_ptr<CarFollowToggle> weak = weak_from_this();
  api_->setSuccessBlock([weak, auctionId, toPayAttention](const std::shared_ptr<KDMNetworkResponseBase>& reply) {
    auto self = weak.lock();
    if (!self) return;
    if (!reply || reply->result() != 0) {
      TaviProgressHUD::showErrorWithStatus(toPayAttention ? "关注失败，请稍后重试" : "取消关注失败，请稍后重试");
      return;
    }
    self->applyToggled(auctionId, toPayAttention);
  });
  api_->setFailBlock([](const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus("网络不给力呀", MaskType::None);
  });
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

// The row is assigned its mark, not flipped, because an observer may already have flipped the same
// item. For an unfollow, the observer turns "1" into "0" and the assignment writes "0" again; a
// second flip would bring back "1".
void CarFollowToggle::applyToggled(const std::string& auctionId, bool toPayAttention) {
  Rows* rows = rows_ ? rows_() : nullptr;
  if (!rows || !rowOfCar(*rows, auctionId)) {
    TaviProgressHUD::showErrorWithStatus("操作失败，请稍后重试");
    return;
  }
  // The notification carries a bare pointer to this local, so observers must read it during the
  // post and not keep it.
  const platform::Json object = {{kPayAttentionAuctionIdKey, auctionId}};
  platform::NotificationCenter::defaultCenter().post(kPayAttentionToACarSuccessNotification, &object);
  // The observers may have changed the rows (or let the list go): look again.
  rows = rows_ ? rows_() : nullptr;
  if (!rows) return;
  auto row = rowOfCar(*rows, auctionId);
  if (!row) return;
  (*rows)[*row]->isAttention = toPayAttention ? "1" : "0";
  // A row that is off screen has no cell; its item holds the mark for the next time it is filled.
  if (auto cell = cells_ ? cells_(*row) : nullptr) cell->attentionStatus(toPayAttention);
}

void CarFollowToggle::flipFollowMark(Rows& rows, const platform::Notification& notification, const CellOf& cells) {
  const auto* object = static_cast<const platform::Json*>(notification.object);
  if (object == nullptr || !object->is_object()) return;
  auto auctionId = platform::stringForKey(*object, kPayAttentionAuctionIdKey);
  if (!auctionId) return;
  auto row = rowOfCar(rows, *auctionId);
  if (!row) return;
  const bool followed = rows[*row]->isAttention == "1";
  rows[*row]->isAttention = followed ? "0" : "1";
  if (auto cell = cells ? cells(*row) : nullptr) cell->attentionStatus(!followed);
}

// Cells are reused, so a text is passed on even when the item has none; skipping a setter would
// leave the previous car's value on show.
void fillCarRow(const CarListDataItem& item, AttentionCarTableViewCell& cell, const std::string& statusOfTendering) {
  cell.setType(0);
  cell.carImageView(item.imgUrl);
  const std::string title = item.auctionTitle.value_or("");
  // With isPartner "1", the title "A" shows as "[小圈子]A".
  cell.carName(platform::integerValue(item.isPartner.value_or("")) == 1 ? "[小圈子]" + title : title);
  cell.price(item.pricesStart.value_or(""), item.conditionGradeSmall);
  cell.licensePlate(item.carPlaceCity.value_or(""), platform::integerValue(item.seatsNumber.value_or("")));
  cell.registration(item.year.value_or(""), item.kilometers.value_or(""));
  switch (platform::integerValue(item.auctionStatus.value_or(""))) {
    case 2: cell.auctionStatus("正在竞价"); break;
    case 1: cell.auctionStatus("等待竞价"); break;
    case 0: cell.auctionStatus(statusOfTendering); break;
    // A reused row must not keep another car's status.
    default: cell.auctionStatus(""); break;
  }
  // A car without a promotion value carries no coupon.
  cell.isLottery(item.isLottery, present(item.promotionFee) ? *item.promotionFee : "0");
  cell.attentionStatus(platform::boolValue(item.isAttention.value_or("")));
  cell.setNeedsLayout();
  // Lays the cell out now, not in the next pass; without the mark set just before, this call could
  // find nothing to do.
  cell.layoutIfNeeded();
}

}  // namespace app
