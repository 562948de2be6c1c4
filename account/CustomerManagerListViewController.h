// The dealer's customer managers, each rated once a month: a tip of 100 yuan from the deposit, a
// good or a bad rating, or a request for another manager with a reason, which the dealer can
// withdraw. One row at a time folds open onto the ratings and any scroll folds it. Each rating is
// for the manager whose row started it, even when the list scrolls or reloads under the
// confirmation; after an accepted rating or withdrawal the list is asked for again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/KDMCancelChangemanagerAPI.h"
#include "account/KDMCustomerManagerModel.h"
#include "account/KDMEvaluateCustoerManagerListAPI.h"
#include "account/KDMEvaluateCustomerManagerAPI.h"
#include "core/BaseViewController.h"
#include "platform/ui/TableView.h"
#include "ui/KDMAlertView.h"

namespace app {

class CustomerManagerTableViewCell;

class CustomerManagerListViewController : public BaseViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 105;
  static constexpr double kOpenRowHeight = 165;
  static constexpr int kNoManagerType = 11;
  static constexpr int kFailedLoadType = 12;
  static constexpr char kTipNote[] = "（100元将从您的保证金中扣除）";

  ~CustomerManagerListViewController() override;
  std::string className() const override { return "CustomerManagerListViewController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void requestEvaluateList();
  void reloadCarListData() { requestEvaluateList(); }
  void unfoldCellIndex(int64_t row, bool open);
  void resetTableViewList();
  void helpButtonClicked();

  // The confirmations, each for the manager shown when it was asked for.
  void giveMonneyToManager(const std::shared_ptr<KDMCustomerManagerModel>& manager);
  void goodPraiseToManager(const std::shared_ptr<KDMCustomerManagerModel>& manager);
  void badPraiseToManager(const std::shared_ptr<KDMCustomerManagerModel>& manager);
  // Opens the reason page for the open row's manager.
  void changeManager();
  void cancelOperation(int64_t row);
  void cancelApplicationOfChangeManager(const std::shared_ptr<KDMCustomerManagerModel>& manager);
  // Rates `manager` with kind "1" to "4"; a manager without an account name is not sent.
  void evaluateCustomerManagerAppraise(const std::shared_ptr<KDMCustomerManagerModel>& manager, const std::string& appraise,
                                       const std::optional<std::string>& changeReason);

  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<KDMCustomerManagerModel>>& dataArr() const { return dataArr_; }
  int64_t currentIndex() const { return currentIndex_; }
  std::shared_ptr<platform::Button> historyButton() const { return historyButton_; }
  // The confirmation on screen (good, bad or withdrawal), and the tip's page.
  std::shared_ptr<ThemedAlertView> shownAlert() const { return alert_.lock(); }
  std::shared_ptr<KDMExceptionalAlertView> shownTipAlert() const { return tipAlert_.lock(); }

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void scrollViewDidScroll(platform::ScrollView& s) override;

 private:
  void configCell(CustomerManagerTableViewCell& cell, platform::IndexPath path);
  std::shared_ptr<KDMCustomerManagerModel> managerAt(int64_t row) const;
  void confirmRating(const std::shared_ptr<KDMCustomerManagerModel>& manager, const std::string& message,
                     const std::string& confirmTitle, const std::string& appraise);
  void endPullDown();
  // Shows why a manager without an account name is not rated; false when it has one.
  bool refuseNameless(const std::string& masterName);
  void startAction(const std::shared_ptr<KDMNetworkAPIBase>& api);
  // The outcome of a rating or withdrawal: a reload when accepted, else its message.
  void finishAction(const std::shared_ptr<KDMNetworkResponseBase>& reply, bool transportFailed);

  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Button> historyButton_;
  std::vector<std::shared_ptr<KDMCustomerManagerModel>> dataArr_;
  int64_t currentIndex_ = -1;
  std::shared_ptr<KDMEvaluateCustoerManagerListAPI> evaluateListApi_;
  std::shared_ptr<KDMEvaluateCustomerManagerAPI> evaluateApi_;
  std::shared_ptr<KDMCancelChangemanagerAPI> cancelChangeApi_;
  std::weak_ptr<ThemedAlertView> alert_;
  std::weak_ptr<KDMExceptionalAlertView> tipAlert_;
};

}  // namespace app
