/*
 * Shows the charge rules of one car as a table. viewDidLoad prepares the table and sends one
 * request; when a good reply arrives, ChargeRulesTranferFeeHandleModel turns it into rows, which
 * are stored in chargeRulesArray_ before the table reloads. The table callbacks then read that
 * array through rowAt, and the model type of a row decides both its cell and its height. Those two
 * decisions are made in separate methods and have to stay in step. Leaving the page or destroying
 * the controller cancels the request.
 */
#include "money/ChargeRulesAndTranferInstructionController.h"

#include <cstdio>

#include "core/BackButtonHandling.h"
#include "core/session/UserManager.h"
#include "money/BlankModel.h"
#include "money/ChargeRuleBlankCell.h"
#include "money/ChargeRuleLineCell.h"
#include "money/ChargeRuleSheetCell.h"
#include "money/ChargeRuleStringCell.h"
#include "money/ChargeRuleTipCell.h"
#include "money/ChargeRulesTranferFeeHandleModel.h"
#include "money/LineModel.h"
#include "money/MoneyCells.h"
#include "core/net/KDMNetworkEngines.h"
#include "platform/ui/Window.h"
#include "core/util/Palette.h"

namespace app {

// Only names the layout; the table, the footer and the request do not exist until viewDidLoad
// runs.
ChargeRulesAndTranferInstructionController::ChargeRulesAndTranferInstructionController()
    : BaseViewController(kLayoutName) {}

// rulesApi_ is null if the view never loaded, hence the check before cancelling.
ChargeRulesAndTranferInstructionController::~ChargeRulesAndTranferInstructionController() {
  if (rulesApi_) rulesApi_->cancel();
  std::puts("----------释放费用规则controller");
}

// The outlet names "maintableView" and "footView" are the ones viewDidLoad looks up, so a rename
// has to be made in both places.
void ChargeRulesAndTranferInstructionController::registerLayout() {
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    std::shared_ptr<platform::TableView> table;
    auto objects = tablePageLayout("maintableView", table);
    const platform::Rect screen = platform::screenBounds();
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    // A footer as wide as the screen and 20 points high, leaving space below the last row once
    // viewDidLoad attaches it to the table.
    auto foot = platform::makeView<platform::View>(platform::Rect{0, 0, screen.size.width, 20});
    objects.outlets["footView"] = foot;
    // Listed as a top-level object because no view contains the footer yet at this point.
    objects.topLevel.push_back(foot);
    return objects;
  });
}

// The order matters: cells are registered and the data source is attached before the request
// starts, so the table is ready to reload whenever the reply comes. The ids given to the setters
// must be in place by now, because the request is built here.
void ChargeRulesAndTranferInstructionController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("朗悦捷通收费规则说明");
  attachBackButton(*this);
  auto user = UserManager::sharedInstance().currentUser();
  auto table = outlet<platform::TableView>("maintableView");
  maintableView_ = table;
  footView_ = outlet("footView");
  // shared_from_this() needs the controller to be owned by a shared_ptr already; a controller made
  // on the stack would throw here.
  auto self = std::static_pointer_cast<ChargeRulesAndTranferInstructionController>(shared_from_this());
  if (table) {
    // These identifiers are the strings filledCell dequeues by; a new row type needs a
    // registration here, a branch there and a height in heightForRowAtIndexPath.
    table->registerNib(ChargeRuleStringCell::kLayoutName, "string");
    table->registerNib(ChargeRuleSheetCell::kLayoutName, "sheet");
    table->registerNib(ChargeRuleLineCell::kLayoutName, "line");
    table->registerNib(ChargeRuleBlankCell::kLayoutName, "blank");
    table->registerNib(ChargeRuleTipCell::kLayoutName, "tip");
    table->setBackgroundColor(palette::pageGrey());
    table->setTableFooterView(footView_);
    // The aliasing constructor makes a pointer to the interface part of this object that shares
    // ownership with self, so no second reference count is created for the same controller.
    table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
    table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  }
  // Without a logged-in user the request is still made, just with no session id.
  rulesApi_ = std::make_shared<KDMGetChargeRulesAndTranferInstructionAPI>(user ? user->sessionId : std::nullopt,
                                                                           tvaid_, publishid_);
  // The controller owns the request and the request holds this block, so capturing self strongly
  // would form a cycle and the destructor would not run.
  std::weak_ptr<ChargeRulesAndTranferInstructionController> weak = self;
  rulesApi_->setSuccessBlock([weak](const std::shared_ptr<KDMNetworkResponseBase>& response) {
    auto page = weak.lock();
    auto reply = std::dynamic_pointer_cast<KDMGetChargeRulesAndTranferInstructionResponse>(response);
    // A reply is dropped when the page is gone, when it has another type or when its result is not
    // 0; the rows already held stay as they are.
    if (!page || !reply || reply->result() != 0) return;
    // The builder lives only for this call. Its four inputs have to be set before sorting, since
    // they choose the wording and the delivery fee block.
    ChargeRulesTranferFeeHandleModel builder;
    builder.isProductType = page->isProductType_;
    builder.isAgentTransfer = page->isAgentTransfer_;
    builder.selfPayFee = page->selfPayFee_;
    builder.carSourceType = page->carSourceType_;
    // A good reply without a model is treated as empty rules, so the page still gets its tip,
    // separators and notes row instead of a null model.
    auto rules = reply->chargeRulesModel() ? reply->chargeRulesModel() : std::make_shared<ChargeRulesBaseModel>();
    page->chargeRulesArray_ = builder.sortChargeRulesAndTranferFeeWithResponse(rules);
    // The array is replaced first, because reloading makes the table ask for the new rows.
    if (auto list = page->maintableView_.lock()) list->reloadData();
  });
  // Failures are silent: the page stays empty.
  rulesApi_->setFailBlock([](const std::optional<platform::HttpError>&) {});
  // Started last, after both blocks are set, so no outcome can arrive without a handler.
  rulesApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

void ChargeRulesAndTranferInstructionController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (rulesApi_) rulesApi_->cancel();
}

// Returns the model behind a row, or nullptr when the section or row is out of range or the
// section is null. Both callers accept nullptr: filledCell falls back to a plain cell and the
// height becomes 0. Negative indexes are rejected before the cast to an unsigned type.
std::shared_ptr<KDMNetworkModelBase> ChargeRulesAndTranferInstructionController::rowAt(platform::IndexPath path) const {
  if (path.section < 0 || static_cast<std::size_t>(path.section) >= chargeRulesArray_.size()) return nullptr;
  const auto& section = chargeRulesArray_[static_cast<std::size_t>(path.section)];
  if (!section || path.row < 0 || static_cast<std::size_t>(path.row) >= section->sectionArray.size()) return nullptr;
  return section->sectionArray[static_cast<std::size_t>(path.row)];
}

// Fixed at 1 to match the single section the builder returns; before the reply that section simply
// has 0 rows.
int ChargeRulesAndTranferInstructionController::numberOfSectionsInTableView(platform::TableView&) { return 1; }

int ChargeRulesAndTranferInstructionController::numberOfRowsInSection(platform::TableView&, int section) {
  if (section < 0 || static_cast<std::size_t>(section) >= chargeRulesArray_.size()) return 0;
  const auto& model = chargeRulesArray_[static_cast<std::size_t>(section)];
  return model ? static_cast<int>(model->sectionArray.size()) : 0;
}

// Tries the model types one after another and dequeues the matching cell. Line and blank rows
// carry no content, so their cells are not filled.
std::shared_ptr<platform::TableViewCell> ChargeRulesAndTranferInstructionController::filledCell(
    platform::TableView& table, platform::IndexPath path) {
  auto row = rowAt(path);
  std::shared_ptr<platform::TableViewCell> cell;
  if (std::dynamic_pointer_cast<LineModel>(row)) {
    cell = table.dequeueReusableCellWithIdentifier("line");
  } else if (auto sheet = std::dynamic_pointer_cast<SheetModel>(row)) {
    auto sheetCell = std::dynamic_pointer_cast<ChargeRuleSheetCell>(table.dequeueReusableCellWithIdentifier("sheet"));
    if (sheetCell) sheetCell->fillChargeRuleSheetCell(*sheet);
    cell = sheetCell;
  } else if (auto text = std::dynamic_pointer_cast<StringModel>(row)) {
    // String type 1 is the intro tip. ChargeRuleTipCell derives from ChargeRuleStringCell, so one
    // cast and one fill call serve both identifiers.
    auto textCell = std::dynamic_pointer_cast<ChargeRuleStringCell>(
        table.dequeueReusableCellWithIdentifier(text->stringType() == 1 ? "tip" : "string"));
    if (textCell) textCell->fillChargeRuleStringCell(*text);
    cell = textCell;
  } else if (std::dynamic_pointer_cast<BlankModel>(row)) {
    cell = table.dequeueReusableCellWithIdentifier("blank");
  }
  // Covers an unknown or missing row as well as a dequeue that gave no cell of the expected type,
  // so the table gets a real cell in each case and the next line has something to work on.
  if (!cell) cell = std::make_shared<platform::TableViewCell>();
  cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  return cell;
}

std::shared_ptr<platform::TableViewCell> ChargeRulesAndTranferInstructionController::cellForRowAtIndexPath(
    platform::TableView& table, platform::IndexPath path) {
  return filledCell(table, path);
}

// Line, sheet and blank rows have fixed heights; only text rows are measured. The type tests
// mirror filledCell, and a row that matches none of them takes no space.
double ChargeRulesAndTranferInstructionController::heightForRowAtIndexPath(platform::TableView&,
                                                                          platform::IndexPath path) {
  auto row = rowAt(path);
  if (std::dynamic_pointer_cast<LineModel>(row)) return ChargeRuleLineCell::kHeight;
  if (auto sheet = std::dynamic_pointer_cast<SheetModel>(row)) {
    return sheet->isBottom ? ChargeRuleSheetCell::kBottomRowHeight : ChargeRuleSheetCell::kRowHeight;
  }
  if (std::dynamic_pointer_cast<BlankModel>(row)) return ChargeRuleBlankCell::kHeight;
  if (auto text = std::dynamic_pointer_cast<StringModel>(row)) {
    // Measured on cells of their own, so measuring never takes a cell the table shows.
    if (!measuringString_) measuringString_ = std::make_shared<ChargeRuleStringCell>();
    if (!measuringTip_) measuringTip_ = std::make_shared<ChargeRuleTipCell>();
    // The measuring cell has to be of the same class as the one filledCell shows, because the tip
    // has its own label width and would wrap differently.
    ChargeRuleStringCell& cell = text->stringType() == 1 ? *measuringTip_ : *measuringString_;
    // One cell measures many rows, so it is filled with this row's text before its height is read.
    cell.fillChargeRuleStringCell(*text);
    return cell.fittingHeight();
  }
  return 0;
}

}  // namespace app
