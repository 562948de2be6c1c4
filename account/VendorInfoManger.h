// Fetches the dealer information for the personal centre, at most one request at a time: a new
// call cancels the running one, so only the newest answer reaches a page. Also offers the CRM
// status query of a mobile number. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/GetCrmStatusAPI.h"
#include "account/KDMGetVendorInfoAPI.h"
#include "account/KDMVendorInfoModel.h"
#include "platform/net/HttpClient.h"

namespace app {

// Why a request failed: the server's refusal as a text, or the transport error.
struct VendorInfoFailure {
  std::optional<std::string> refusal;
  std::optional<platform::HttpError> error;
};

class VendorInfoManger {
 public:
  using VendorInfoSuccess = std::function<void(const std::shared_ptr<KDMVendorInfoModel>& model)>;
  using StatusSuccess = std::function<void(int64_t status)>;
  using Failure = std::function<void(const VendorInfoFailure& failure)>;

  // The app context's one manager, made on first use.
  static VendorInfoManger& sharedInstance();
  VendorInfoManger() = default;
  ~VendorInfoManger();
  VendorInfoManger(const VendorInfoManger&) = delete;
  VendorInfoManger& operator=(const VendorInfoManger&) = delete;

  // Result 0 hands over the figures; 1 "sessionid 失效", 2 "无数据", any other "网络不给力". The
  // progress overlay is dismissed before either block runs. Null blocks are skipped.
  void setGetVendorInfoMangerWithSessionId(const std::optional<std::string>& sessionId, VendorInfoSuccess success,
                                           Failure failure);
  // A cancelled request calls neither block.
  void cancelGetVendorInfApi();
  // Sends nothing and calls no block without a number. Result 0 hands over the status; 1
  // "sessionid 失效", 2 "无数据", 3 "参数错误", any other "响应请求失败".
  void getCrmStatusRequestWithPhoneNumber(const std::optional<std::string>& phoneNumber, StatusSuccess success,
                                          Failure failure);

  const std::shared_ptr<KDMGetVendorInfoAPI>& getVendorInfApi() const { return getVendorInfApi_; }
  const std::shared_ptr<GetCrmStatusAPI>& getCrmStatusApi() const { return getCrmStatusApi_; }

 private:
  std::shared_ptr<KDMGetVendorInfoAPI> getVendorInfApi_;
  std::shared_ptr<GetCrmStatusAPI> getCrmStatusApi_;
};

}  // namespace app
