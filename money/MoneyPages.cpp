/*
 * Makes the money area's pages and rows known to the app's registries. Layout functions are stored
 * under layout names, and factories for some pages under their class names, so registration has to
 * run before a layout or page is looked up. The shared table layout gives list pages a common
 * start: a view and its table, filed as outlets.
 */
#include "core/PageClassRegistry.h"
#include "core/FullScreenTable.h"
#include "money/ChargeRuleBlankCell.h"
#include "money/ChargeRuleLineCell.h"
#include "money/ChargeRuleSheetCell.h"
#include "money/ChargeRuleStringCell.h"
#include "money/ChargeRuleTipCell.h"
#include "money/ChargeRulesAndTranferInstructionController.h"
#include "money/CouponList6PCell.h"
#include "money/CouponListViewController.h"
#include "money/CouponViewController.h"
#include "money/DepositCurrentMoneyCell.h"
#include "money/DepositMessageCell.h"
#include "money/DepositRecordController.h"
#include "money/DepositRecordGridsCell.h"
#include "money/DepositViewController.h"
#include "money/MoneyCells.h"
#include "money/PayMarginViewController.h"

namespace app {

// Hands the table back through the reference as well, so the calling page can style it and add
// footers without looking up its outlet; whatever `table` held before is replaced.
platform::LayoutObjects tablePageLayout(const std::string& tableOutlet, std::shared_ptr<platform::TableView>& table) {
  platform::LayoutObjects objects;
  auto page = FullScreenTable::make({.pageColor = std::nullopt});
  auto view = page.view;
  table = page.table;
  objects.outlets["view"] = view;
  objects.outlets[tableOutlet] = table;
  // Only the view is top-level; the table is reached through its outlet.
  objects.topLevel = {view};
  return objects;
}

// Storing factories builds no page or cell yet: each lookup of a cell layout makes a new cell, and
// each page factory call a new page.
void registerMoneyPages() {
  DepositViewController::registerLayout();
  PayMarginViewController::registerLayout();
  DepositRecordController::registerLayout();
  ChargeRulesAndTranferInstructionController::registerLayout();
  CouponViewController::registerLayout();
  // The template argument decides the type built and the constant the name it is found under; the
  // two must belong to the same class, or a table would get the wrong kind of cell.
  registerCellLayout<DepositCurrentMoneyCell>(DepositCurrentMoneyCell::kLayoutName);
  registerCellLayout<DepositMessageCell>(DepositMessageCell::kLayoutName);
  registerCellLayout<DepositRecordListCell>(DepositRecordListCell::kLayoutName);
  registerCellLayout<DepositRecordGridsCell>(DepositRecordGridsCell::kLayoutName);
  registerCellLayout<ChargeRuleStringCell>(ChargeRuleStringCell::kLayoutName);
  registerCellLayout<ChargeRuleTipCell>(ChargeRuleTipCell::kLayoutName);
  registerCellLayout<ChargeRuleSheetCell>(ChargeRuleSheetCell::kLayoutName);
  registerCellLayout<ChargeRuleLineCell>(ChargeRuleLineCell::kLayoutName);
  registerCellLayout<ChargeRuleBlankCell>(ChargeRuleBlankCell::kLayoutName);
  registerCellLayout<CouponListCell>(CouponListCell::kLayoutName);
  registerCellLayout<CouponList6PCell>(CouponList6PCell::kLayoutName);
  // Pages whose openers live elsewhere, reachable by class name meanwhile.
  registerPageClass("DepositViewController", [] { return std::make_shared<DepositViewController>(); });
  // This text is the lookup key, so renaming the class means changing it here and wherever the
  // page is opened by name.
  registerPageClass("ChargeRulesAndTranferInstructionController",
                    [] { return std::make_shared<ChargeRulesAndTranferInstructionController>(); });
  registerPageClass("CouponListViewController", [] { return std::make_shared<CouponListViewController>(); });
  // The personal centre's coupon figure opens the coupon page by name.
  registerPageClass("CouponViewController", [] { return std::make_shared<CouponViewController>(); });
}

}  // namespace app
