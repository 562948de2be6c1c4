// The charge rules page of one car: what a deal costs besides the car price, built from the
// car's rules by ChargeRulesTranferFeeHandleModel. It asks once when it loads and shows nothing
// at all when the rules do not come.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "money/ChargeRuleStringCell.h"
#include "money/ChargeRuleTipCell.h"
#include "money/ChargeRulesSectionModel.h"
#include "money/KDMGetChargeRulesAndTranferInstructionAPI.h"
#include "platform/ui/TableView.h"

namespace app {

// The controller is its own data source and delegate. It has to be held by a shared_ptr before its
// view loads, because viewDidLoad calls shared_from_this().
class ChargeRulesAndTranferInstructionController : public BaseViewController,
                                                   public platform::TableViewDataSource,
                                                   public platform::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "ChargeRulesAndTranferInstructionController";

  ChargeRulesAndTranferInstructionController();
  ~ChargeRulesAndTranferInstructionController() override;
  std::string className() const override { return "ChargeRulesAndTranferInstructionController"; }
  static void registerLayout();

  // Like publishid, read once in viewDidLoad to build the request, so set it before the view
  // loads.
  void setTvaid(std::optional<std::string> tvaid) { tvaid_ = std::move(tvaid); }
  // This and the next three setters are read when the reply arrives; a later change does not
  // rebuild rows already shown.
  void setIsProductType(bool value) { isProductType_ = value; }
  void setIsAgentTransfer(bool value) { isAgentTransfer_ = value; }
  void setSelfPayFee(std::optional<std::string> fee) { selfPayFee_ = std::move(fee); }
  void setCarSourceType(std::optional<std::string> type) { carSourceType_ = std::move(type); }
  void setPublishid(std::optional<std::string> publishid) { publishid_ = std::move(publishid); }

  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;

  // Null before viewDidLoad and again once the table has been destroyed.
  std::shared_ptr<platform::TableView> maintableView() const { return maintableView_.lock(); }
  const std::vector<std::shared_ptr<ChargeRulesSectionModel>>& chargeRulesArray() const { return chargeRulesArray_; }
  // Null until viewDidLoad creates the request.
  const std::shared_ptr<KDMGetChargeRulesAndTranferInstructionAPI>& rulesApi() const { return rulesApi_; }

  // TableViewDataSource / TableViewDelegate
  int numberOfSectionsInTableView(platform::TableView& table) override;
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  // Returns nullptr for a path outside the current rows.
  std::shared_ptr<KDMNetworkModelBase> rowAt(platform::IndexPath path) const;
  // Returns a cell in every case, a plain one if the row has no matching type.
  std::shared_ptr<platform::TableViewCell> filledCell(platform::TableView& table, platform::IndexPath path);

  std::optional<std::string> tvaid_;
  std::optional<std::string> publishid_;
  bool isProductType_ = false;
  bool isAgentTransfer_ = false;
  std::optional<std::string> selfPayFee_;
  std::optional<std::string> carSourceType_;
  // Weak, so the controller does not keep the table alive; a reply that finds it gone skips the
  // reload.
  std::weak_ptr<platform::TableView> maintableView_;
  std::shared_ptr<platform::View> footView_;
  // Empty until a reply with result 0 arrives; each such reply replaces it whole.
  std::vector<std::shared_ptr<ChargeRulesSectionModel>> chargeRulesArray_;
  // Kept after the start so that viewDidDisappear and the destructor can cancel it.
  std::shared_ptr<KDMGetChargeRulesAndTranferInstructionAPI> rulesApi_;
  // Created by heightForRowAtIndexPath at the first text row, then reused; like measuringTip_ it
  // is never handed to the table.
  std::shared_ptr<ChargeRuleStringCell> measuringString_;
  std::shared_ptr<ChargeRuleTipCell> measuringTip_;
};

}  // namespace app
