/*
 * Maps banner dictionaries onto their model, builds the request's two fields and fills the banner
 * list from the reply.
 */
#include "money/KDMCouponActivityAPI.h"

namespace app {

const ModelFields& CouponActivityModel::fields() const {
  // Built once on the first call, starting from a copy of the base class's table so that its
  // fields are kept.
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("action", &CouponActivityModel::action)
                                       .text("bannerTitel", &CouponActivityModel::bannerTitel)
                                       .text("data", &CouponActivityModel::data)
                                       .text("picURL", &CouponActivityModel::picURL);
  return table;
}

KDMCouponActivityAPI::KDMCouponActivityAPI(std::optional<std::string> sessionId,
                                           std::optional<std::vector<std::string>> centerCityIds)
    : sessionId_(std::move(sessionId)), centerCityIds_(std::move(centerCityIds)) {}

KDMParams KDMCouponActivityAPI::params() const {
  // No list sends "0", but a list that is present and empty sends "". The ids "3" and "7" become
  // "3,7", the comma going before each id except the first.
  std::string ids = centerCityIds_ ? "" : "0";
  if (centerCityIds_) {
    for (std::size_t i = 0; i < centerCityIds_->size(); ++i) ids += (i ? "," : "") + (*centerCityIds_)[i];
  }
  return {{"sessionId", sessionId_.value_or("")}, {"req", ids}};
}

void KDMCouponActivityResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // A null list leaves activityArr_ as it was.
  if (const auto* banners = requiredList(dictionary, "innerBanner")) {
    activityArr_ = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<CouponActivityModel>(*banners);
  }
}

}  // namespace app
