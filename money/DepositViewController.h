// The deposit page: the available and frozen deposit, the way to its usage records and to the
// common questions, and the recharge button that opens the top-up amounts the server offers. The
// deposit is asked for on every appearance and on a pull of the table, so a top-up made above
// shows on coming back. Until a reply comes it shows the stored available figure and no frozen one;
// a failed load keeps what the page showed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "money/KDMGetDepositAPI.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace app {

class DepositViewController : public BaseViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "DepositViewController";
  static constexpr char kMoneyCellIdentifier[] = "DepositCurrentMoneyCellDef";
  static constexpr char kMessageCellIdentifier[] = "DepositMessageCellDef";
  static constexpr double kRowHeight = 51;
  static constexpr double kSectionFooterHeight = 20;

  DepositViewController();
  std::string className() const override { return "DepositViewController"; }
  static void registerLayout();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void requestDataFromNetWork();
  void rechargeDepositClick();

  // Closes the table's pull header once an answer came.
  void endPulling();

  std::shared_ptr<platform::TableView> mainTableView() const { return mainTableView_.lock(); }
  std::shared_ptr<platform::Button> rechargeDepositeButton() const { return rechargeDepositeButton_.lock(); }
  const std::vector<std::string>& chargMoneyList() const { return chargMoneyList_; }
  const std::optional<std::string>& currActiveBalance() const { return currActiveBalance_; }
  const std::optional<std::string>& currFreezeBalance() const { return currFreezeBalance_; }
  const std::shared_ptr<KDMGetDepositAPI>& api() const { return api_; }

  // TableViewDataSource / TableViewDelegate
  int numberOfSectionsInTableView(platform::TableView& table) override;
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView& table, int section) override;
  double heightForFooterInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& table, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  std::weak_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::View> sectionFootView_;
  std::shared_ptr<platform::View> footView_;
  std::weak_ptr<platform::Button> rechargeDepositeButton_;
  std::vector<std::vector<std::string>> dataArray_;
  std::vector<std::string> chargMoneyList_;
  std::optional<std::string> currActiveBalance_;
  std::optional<std::string> currFreezeBalance_;
  std::shared_ptr<KDMGetDepositAPI> api_;
};

}  // namespace app
