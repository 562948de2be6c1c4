// The notices the marketplace sent the dealer, in the order served, each marked read or unread.
// A tap reports the notice read first; only a confirmed report opens it, as a text page (type 1)
// or as a web page at its address, and an unread notice then lowers the unread count once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/KDMGetPushNotificationListAPI.h"
#include "account/KDMPushNotificationLongIsReadAPI.h"
#include "account/PushNotificationModel.h"
#include "core/BaseViewController.h"
#include "platform/ui/TableView.h"

namespace app {

// An address a web notice can be opened at: http or https with a host part and no blanks.
bool isWebAddress(const std::string& address);

class NoticeListController : public BaseViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 71;

  std::string className() const override { return "NoticeListController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;

  // Asks for the list; the notices served are appended to those shown.
  void getPushNotificatioListRequest();

  std::shared_ptr<platform::TableView> mainTableView() const { return mainTableView_; }
  const std::vector<std::shared_ptr<PushNotificationModel>>& pushNotificationListArray() const { return list_; }
  const std::shared_ptr<KDMGetPushNotificationListAPI>& api() const { return api_; }

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  void openNotice(const std::shared_ptr<PushNotificationModel>& notice);

  std::shared_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::View> footView_;
  std::vector<std::shared_ptr<PushNotificationModel>> list_;
  std::shared_ptr<KDMGetPushNotificationListAPI> api_;
};

}  // namespace app
