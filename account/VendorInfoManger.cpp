/*
 * Runs two account queries, the dealer information and the CRM status, and turns each outcome into
 * one of the caller's two blocks. The manager holds one request object per query and cancels the
 * old one before making the next. A reply goes through the success block, where its class and
 * result code decide between the caller's success block and a refusal text; a transport error goes
 * through the fail block. The dealer query runs on the Net engine and dismisses the progress
 * overlay, while the status query runs on the Crm engine and leaves the overlay alone.
 */
#include "account/VendorInfoManger.h"

#include "core/net/KDMNetworkEngines.h"
#include "core/net/Signatures.h"
#include "core/util/AppContext.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

std::string vendorInfoRefusal(int64_t result) {
  switch (result) {
    case 1: return "sessionid 失效";
    case 2: return "无数据";
    default: return "网络不给力";
  }
}

std::string crmStatusRefusal(int64_t result) {
  switch (result) {
    case 1: return "sessionid 失效";
    case 2: return "无数据";
    case 3: return "参数错误";
    default: return "响应请求失败";
  }
}

// A missing count becomes "0", so the count array has its four texts whatever the server leaves
// out.
std::string countText(const platform::Json& dictionary, const char* key) {
  return platform::stringForKey(dictionary, key).value_or("0");
}

}  // namespace

KDMVendorInfoModel KDMVendorInfoModel::fromDictionary(const platform::Json& dictionary) {
  KDMVendorInfoModel model;
  if (!dictionary.is_object()) {
    // Without an object only the counts are filled; the other fields keep the values of a newly
    // made model.
    model.carCountArray = {"0", "0", "0", "0"};
    return model;
  }
  model.couponNum = platform::stringForKey(dictionary, "couponNum");
  model.fund = platform::stringForKey(dictionary, "fund");
  model.currCredits = platform::stringForKey(dictionary, "currCredits");
  model.currUCoins = platform::stringForKey(dictionary, "currUCoins");
  model.activityNum = platform::stringForKey(dictionary, "activityNum");
  model.levelName = platform::stringForKey(dictionary, "levelName");
  model.corpName = platform::stringForKey(dictionary, "corpName");
  model.shortCorpName = platform::stringForKey(dictionary, "shortCorpName");
  // The position tells the counts apart, so this order must stay: with only bidNum "5" sent, the
  // array is {"0", "5", "0", "0"}.
  model.carCountArray = {countText(dictionary, "attentionNum"), countText(dictionary, "bidNum"),
                         countText(dictionary, "buyNum"), countText(dictionary, "saleNum")};
  model.isIntegral = platform::boolForKey(dictionary, "isIntegral");
  return model;
}

void KDMGetVendorInfoResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  requiredData(dictionary);
  // A missing dictionary becomes a null Json, which fromDictionary answers with zero counts, so
  // the model pointer is set either way.
  vendorInfoModel_ = std::make_shared<KDMVendorInfoModel>(
      KDMVendorInfoModel::fromDictionary(dictionary.value_or(platform::Json())));
}

KDMParams GetCrmStatusAPI::params() const {
  // The signature is computed over these fields alone; "sn" joins the parameters afterwards and is
  // not part of what it signs.
  const std::map<std::string, std::string> fields{{"mobilephone", phoneNumber_}};
  return {{"mobilephone", phoneNumber_}, {"sn", crmTokenWithParams(fields)}};
}

VendorInfoManger& VendorInfoManger::sharedInstance() { return AppContext::current().shared<VendorInfoManger>(); }

VendorInfoManger::~VendorInfoManger() {
  if (getVendorInfApi_) getVendorInfApi_->cancel();
  if (getCrmStatusApi_) getCrmStatusApi_->cancel();
}

void VendorInfoManger::cancelGetVendorInfApi() {
  if (getVendorInfApi_) getVendorInfApi_->cancel();
}

void VendorInfoManger::setGetVendorInfoMangerWithSessionId(const std::optional<std::string>& sessionId,
                                                           VendorInfoSuccess success, Failure failure) {
  // Must come before the pointer is replaced: afterwards the old request could no longer be
  // cancelled from here.
  cancelGetVendorInfApi();
  getVendorInfApi_ = std::make_shared<KDMGetVendorInfoAPI>(sessionId);
  getVendorInfApi_->setSuccessBlock([success, failure](const std::shared_ptr<KDMNetworkResponseBase>& response) {
    TaviProgressHUD::dismiss();
    auto reply = std::dynamic_pointer_cast<KDMGetVendorInfoResponse>(response);
    // No response at all counts as -1, which gets the general network text.
    const int64_t result = response ? response->result() : -1;
    if (result == 0 && reply && reply->vendorInfoModel()) {
      if (success) success(reply->vendorInfoModel());
    } else if (failure) {
      // Result 0 arrives here only when the reply has another class or no model; as -1 it takes
      // the default text.
      failure({vendorInfoRefusal(result == 0 ? -1 : result), std::nullopt});
    }
  });
  getVendorInfApi_->setFailBlock([failure](const std::optional<platform::HttpError>& error) {
    TaviProgressHUD::dismiss();
    // A reply that could not be read comes without a transport error: it still gets a text.
    if (failure) failure({error ? std::nullopt : std::optional<std::string>("网络不给力"), error});
  });
  getVendorInfApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void VendorInfoManger::getCrmStatusRequestWithPhoneNumber(const std::optional<std::string>& phoneNumber,
                                                          StatusSuccess success, Failure failure) {
  // Comes before the number check, so a call without a number still ends the running query.
  if (getCrmStatusApi_) getCrmStatusApi_->cancel();
  if (!phoneNumber) return;
  getCrmStatusApi_ = std::make_shared<GetCrmStatusAPI>(*phoneNumber);
  getCrmStatusApi_->setSuccessBlock([success, failure](const std::shared_ptr<KDMNetworkResponseBase>& response) {
    auto reply = std::dynamic_pointer_cast<GetCrmStatusResponse>(response);
    const int64_t result = response ? response->result() : -1;
    if (result == 0 && reply) {
      if (success) success(reply->status());
    } else if (failure) {
      failure({crmStatusRefusal(result == 0 ? -1 : result), std::nullopt});
    }
  });
  getCrmStatusApi_->setFailBlock([failure](const std::optional<platform::HttpError>& error) {
    // The failure carries either the transport error or the text, not both.
    if (failure) failure({error ? std::nullopt : std::optional<std::string>("响应请求失败"), error});
  });
  getCrmStatusApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Crm));
}

}  // namespace app
