/*
 * Edits a subscription condition in a table of one brand row, four groups of options and a confirm
 * button. The section number ties everything together: it indexes the titles, option names and
 * tick states, and picks the helper functions and model field. Loading turns the model's codes
 * into ticks, cells report changed ticks back to the page, and confirming turns them into codes
 * again. The brand takes another path, since the picker's answer goes into the model at once. A
 * confirmed condition of type 0 is posted, and success refreshes the opener and pops the page.
 */
#include "discovery/YouLikeFilterViewController.h"

#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/AppContext.h"
#include "core/util/Palette.h"
#include "discovery/ChooseCarHelper.h"
#include "discovery/FilterCircleTableViewCell.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/SharedViews.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

using MaskType = TaviProgressHUD::MaskType;
// Has to match the ending of the four option titles in filterArr_, because the header greys that
// many characters at the end.
constexpr char kMultipleChoice[] = "（可多选）";
// The option groups by section: their names, and name -> code, code -> option of the helper.
enum Group { kBrand = 0, kPrice = 1, kAge = 2, kCondition = 3, kAuctionType = 4, kConfirm = 5 };

// A type of its own, by which the setter and openBrandPicker reach the same shared object in the
// app context.
struct PickerMaker {
  YouLikeFilterViewController::BrandPickerMaker maker;
};

// The default branch serves the auction type, so callers must pass only the four option sections;
// the brand section would be read as an auction type too.
std::string codeOf(int section, const std::string& name) {
  auto& helper = ChooseCarHelper::sharedInstance();
  switch (section) {
    case kPrice: return helper.transferBidPriceType(name);
    case kAge: return helper.transferAgeType(name);
    case kCondition: return helper.transferConditionType(name);
    default: return helper.transferAuctionType(name);
  }
}

// The inverse of codeOf, from a stored code to a position among the options. The caller checks the
// position against the number of options before using it.
std::size_t optionOf(int section, const std::string& code) {
  auto& helper = ChooseCarHelper::sharedInstance();
  switch (section) {
    case kPrice: return helper.indexOfPriceType(code);
    case kAge: return helper.indexOfAgeType(code);
    case kCondition: return helper.indexOfConditionType(code);
    default: return helper.indexOfAuctionType(code);
  }
}

// Returns a reference into the model, so the same lookup serves reading saved codes and
// overwriting them on confirm.
ChooseCarSelectionsModel::Codes& fieldOf(ChooseCarSelectionsModel& model, int section) {
  switch (section) {
    case kPrice: return model.priceArr;
    case kAge: return model.ageArr;
    case kCondition: return model.conditionArr;
    default: return model.auctionTypeArr;
  }
}

// "0" in first place stands for no restriction: {} and {"0"} give false, {"12"} gives true.
bool chosen(const ChooseCarSelectionsModel::Codes& codes) { return !codes.empty() && codes.front() != "0"; }

}  // namespace

void YouLikeFilterViewController::setBrandPickerMaker(BrandPickerMaker maker) {
  AppContext::current().shared<PickerMaker>().maker = std::move(maker);
}

YouLikeFilterViewController::~YouLikeFilterViewController() {
  if (api_) api_->cancel();
}

void YouLikeFilterViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  setTitle("订阅条件");
  // A model given beforehand is kept and edited in place, so its other holders see the changes; a
  // fresh one is made only when none was set.
  if (!postModel_) postModel_ = std::make_shared<ChooseCarSelectionsModel>();
  const double width = platform::screenBounds().size.width;

  conformButton_ = platform::Button::make();
  conformButton_->setFrame({15, 12, width - 30, 41});
  conformButton_->setTitle("确定", platform::ControlState::Normal);
  conformButton_->setTitleColor(platform::Color::white(), platform::ControlState::Normal);
  conformButton_->setBackgroundColor(palette::orange());
  conformButton_->layer().setCornerRadius(4);
  const platform::EdgeInsets caps{4, 4, 4, 4};
  conformButton_->setBackgroundImage(platform::Image::named("conformButtonOrange").resizableImage(caps),
                                     platform::ControlState::Normal);
  conformButton_->setBackgroundImage(platform::Image::named("conformButtonOrange_pressed").resizableImage(caps),
                                     platform::ControlState::Highlighted);
  // The page owns the button, so the handler is bound weakly; a strong reference here would form a
  // cycle and keep the page alive.
  conformButton_->addTarget(this, platform::ControlEventTouchUpInside,
                            platform::weakBind(this, [](YouLikeFilterViewController& page, platform::Control&) {
                              page.buttonClicked();
                            }));

  // This cell is made once and kept, not dequeued, so brandLabel_ stays valid for setSavedFilter
  // and didPick even before the table shows it.
  brandCell_ = std::make_shared<platform::TableViewCell>();
  auto selected = platform::makeView<platform::View>(brandCell_->frame());
  selected->setBackgroundColor(palette::selectedRowGrey());
  brandCell_->setSelectedBackgroundView(selected);
  auto choose = platform::makeView<platform::Label>(platform::Rect{15, 0, 80, 45});
  choose->setText("选择品牌");
  choose->setFont(platform::Font::system(15));
  choose->setTextColor(platform::Color::rgb(51, 51, 51));
  brandLabel_ = platform::makeView<platform::Label>(platform::Rect{100, 0, width - 130, 45});
  brandLabel_->setFont(platform::Font::system(15));
  brandLabel_->setTextColor(palette::orange());
  brandLabel_->setTextAlignment(platform::TextAlignment::Right);
  brandCell_->contentView()->addSubview(choose);
  brandCell_->contentView()->addSubview(brandLabel_);

  filterArr_ = {"品牌", "起拍价（可多选）", "车龄（可多选）", "车况（可多选）", "拍卖类型（可多选）"};
  // The brand section gets one empty placeholder name, so that sections 1 to 4 index this list
  // directly without an offset.
  selectionsArr_ = {{""}, ChooseCarHelper::arrayBidPriceType(), ChooseCarHelper::arrayAgeType(),
                    ChooseCarHelper::arrayConditionType(), ChooseCarHelper::arrayAuctionType()};
  selectionsStatusArr_.clear();
  // One "0" (not ticked) for each option name; position i here belongs to name i of the same
  // section.
  for (const auto& names : selectionsArr_) selectionsStatusArr_.emplace_back(names.size(), "0");
  // Needs brandLabel_ and the full-size status lists, so it comes after both, and before the table
  // asks for cells.
  setSavedFilter();

  tableView_ = platform::makeView<platform::TableView>(view()->bounds());
  tableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  tableView_->registerClass<FilterCircleTableViewCell>(FilterCircleTableViewCell::kReuseIdentifier);
  auto self = std::static_pointer_cast<YouLikeFilterViewController>(shared_from_this());
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  view()->addSubview(tableView_);
}

void YouLikeFilterViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // A save still under way is cancelled once the page goes off screen; the destructor does the
  // same for a page that goes away without this call.
  if (api_) api_->cancel();
  TaviProgressHUD::dismiss();
}

// Only adds ticks and clears none, so it relies on the statuses having just been reset to "0". A
// price code found at option 2, for example, sets selectionsStatusArr_[1][2] to "1".
void YouLikeFilterViewController::setSavedFilter() {
  brandLabel_->setText(postModel_->brandAndSeriesString.value_or(""));
  for (int section : {kAuctionType, kPrice, kAge, kCondition}) {
    for (const auto& code : fieldOf(*postModel_, section)) {
      // "0" means the group is unrestricted, so no option is ticked for it and the rest of its
      // codes are not read.
      if (code == "0") break;
      const std::size_t option = optionOf(section, code);
      auto& statuses = selectionsStatusArr_[static_cast<std::size_t>(section)];
      // A code that maps to no listed option is skipped, which keeps the write inside the list.
      if (option < statuses.size()) statuses[option] = "1";
    }
  }
}

// Replaces the section's whole tick list with the one its cell reports. The ticks wait here until
// buttonClicked writes them to the model, and a reused cell is filled from them again. A section
// out of range is ignored.
void YouLikeFilterViewController::storageSelections(int section, const std::vector<std::string>& statuses) {
  if (section >= 0 && static_cast<std::size_t>(section) < selectionsStatusArr_.size()) {
    selectionsStatusArr_[static_cast<std::size_t>(section)] = statuses;
  }
}

// ---- the table ----

double YouLikeFilterViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  if (path.section == kBrand) return 45;
  if (path.section == kConfirm) return 65;
  // Height depends on the number of options and the buttons per line, two for ages and three for
  // the others. cellForRowAtIndexPath must pass the same button count to configCell, or the grid
  // would not fit its row.
  return FilterCircleTableViewCell::rowHeight(selectionsArr_[static_cast<std::size_t>(path.section)].size(),
                                              numberOfButtonsInSection(path.section));
}

std::shared_ptr<platform::View> YouLikeFilterViewController::viewForHeaderInSection(platform::TableView&, int section) {
  // The confirm section has no title in filterArr_, so it must leave before the lookup below.
  if (section >= kConfirm) return nullptr;
  const double width = platform::screenBounds().size.width;
  auto header = platform::makeView<platform::View>(platform::Rect{-1, 0, width + 2, 35});
  header->setBackgroundColor(palette::pageGrey());
  auto title = platform::makeView<platform::Label>(platform::Rect{15, 0, width - 30, 35});
  title->setBackgroundColor(platform::Color::clear());
  title->setFont(platform::Font::boldSystem(15));
  title->setTextColor(platform::Color::rgb(90, 90, 90));
  const std::string& text = filterArr_[static_cast<std::size_t>(section)];
  if (section == kBrand) {
    title->setText(text);
  } else {
    platform::AttributedString attributed(text);
    platform::TextAttributes light;
    light.color = platform::Color::rgb(175, 175, 175);
    const std::size_t tail = platform::utf16Length(kMultipleChoice);
    // Counted in UTF-16 units, not bytes: "起拍价（可多选）" has 8 and the tail 5, so the range is {3, 5}.
    // The subtraction is unsigned, so a title shorter than the tail would wrap around.
    attributed.addAttributes(light, {attributed.length() - tail, tail});
    title->setAttributedText(attributed);
    header->addSubview(platform::makeView<LineImageView>(platform::Rect{0, 0, width, 0.5}, "line-H"));
  }
  header->addSubview(title);
  header->addSubview(platform::makeView<LineImageView>(platform::Rect{0, 34.5, width, 0.5}, "line-H"));
  return header;
}

std::shared_ptr<platform::TableViewCell> YouLikeFilterViewController::cellForRowAtIndexPath(platform::TableView& table,
                                                                                           platform::IndexPath path) {
  if (path.section == kBrand) return brandCell_;
  if (path.section == kConfirm) {
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->contentView()->setBackgroundColor(palette::pageGrey());
    // The cell is new on each call but the button is the page's single one, so its look and tap
    // handler carry over.
    cell->contentView()->addSubview(conformButton_);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<FilterCircleTableViewCell>(
      table.dequeueReusableCellWithIdentifier(FilterCircleTableViewCell::kReuseIdentifier, path));
  if (!cell) cell = std::make_shared<FilterCircleTableViewCell>();
  const auto section = static_cast<std::size_t>(path.section);
  cell->configCell(selectionsArr_[section], selectionsStatusArr_[section], numberOfButtonsInSection(path.section));
  cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  // The four option sections share one reuse identifier, so a reused cell may still hold another
  // section's callback. It is set on every pass, with the section captured by value.
  cell->setCellSelectionsArr(platform::weakBind(
      this, [s = path.section](YouLikeFilterViewController& page, const std::vector<std::string>& statuses) {
        page.storageSelections(s, statuses);
      }));
  return cell;
}

void YouLikeFilterViewController::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  if (path.section == kBrand) openBrandPicker();
}

// ---- the brand ----

void YouLikeFilterViewController::openBrandPicker() {
  auto& maker = AppContext::current().shared<PickerMaker>().maker;
  auto nav = navigationController();
  // Without an installed maker or a navigation controller, a tap on the brand row does nothing.
  if (!maker || !nav) return;
  auto picker = maker(platform::weakBind(
      this, [](YouLikeFilterViewController& page, const std::optional<PickedBrand>& brand,
               const std::optional<PickedSeries>& series) { page.didPick(brand, series); }));
  if (picker) nav->pushViewController(picker, true);
}

// Each answer replaces the former brand and series, so the condition holds at most one of each.
// Brand "7" with series "31" gives brandArr {"7"} and seriesArr {"31"}, and the label joins both
// names with a space.
void YouLikeFilterViewController::didPick(const std::optional<PickedBrand>& brand, const std::optional<PickedSeries>& series) {
  // No brand means all brands: both fields go back to "0", and a series passed along is ignored.
  if (!brand) {
    brandLabel_->setText("");
    postModel_->brandArr = {"0"};
    postModel_->seriesArr = {"0"};
    return;
  }
  postModel_->brandArr = {brand->modelid};
  if (series) {
    brandLabel_->setText(brand->modelname + " " + series->serialname);
    postModel_->seriesArr = {series->carmodelid};
  } else {
    brandLabel_->setText(brand->modelname);
    // Resets the series, which would otherwise still be one of the brand picked earlier.
    postModel_->seriesArr = {"0"};
  }
}

// ---- confirm and save ----

void YouLikeFilterViewController::buttonClicked() {
  // The ticks go into the condition first, even when the brand is then found missing.
  for (int section : {kPrice, kAge, kCondition, kAuctionType}) {
    const auto& names = selectionsArr_[static_cast<std::size_t>(section)];
    const auto& statuses = selectionsStatusArr_[static_cast<std::size_t>(section)];
    ChooseCarSelectionsModel::Codes codes;
    // Walks names and statuses side by side, up to the shorter. Statuses {"0", "1", "1"} yield the
    // codes of the second and third names.
    for (std::size_t i = 0; i < names.size() && i < statuses.size(); ++i)
      if (statuses[i] == "1") codes.push_back(codeOf(section, names[i]));
    // A group without ticks is stored as {"0"}, the form that setSavedFilter and chosen read as no
    // restriction.
    if (codes.empty()) codes = {"0"};
    fieldOf(*postModel_, section) = codes;
  }
  // Either a brand or a series is enough to pass; the message appears only when both are missing.
  if (!chosen(postModel_->brandArr) && !chosen(postModel_->seriesArr)) {
    TaviProgressHUD::showInfoWithStatus("请选择品牌", MaskType::None);
    return;
  }
  if (type_ == 0) postFilterInfoToServer();
}

// Adds fixed paging fields, page 1 with 20 entries, to the condition's own. They go into a local
// object, so the model stays free of them.
std::string YouLikeFilterViewController::getPostData() const {
  platform::Json req = postModel_->dictionaryOfChooseCarSelections();
  req["channelID"] = "0";
  req["pageSize"] = 20;
  req["lastPublishID"] = "0";
  req["currentPublishID"] = "0";
  req["currentPage"] = 1;
  return platform::convertJsonToString(req);
}

void YouLikeFilterViewController::postFilterInfoToServer() {
  // A save already on its way is not sent twice.
  if (api_ && api_->isRequesting()) return;
  auto user = UserManager::sharedInstance().currentUser();
  // Kept in a member so that the check above can see a running request, and so that leaving the
  // page can cancel it.
  api_ = std::make_shared<KDMYouLikeSaveFilterAPI>(user ? user->sessionId : std::nullopt, getPostData());
  api_->setSuccessBlock(platform::weakBind(
      this, [](YouLikeFilterViewController& page, const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        // A missing reply counts as a failure, like any result other than 0; the page then stays
        // open with its ticks for another try.
        if (!reply || reply->result() != 0) {
          TaviProgressHUD::showInfoWithStatus("保存失败，请稍后再试！");
          return;
        }
        TaviProgressHUD::showInfoWithStatus("添加成功！");
        // The opener refreshes before the pop, while this page is still on the navigation stack.
        if (page.refreshTableView_) page.refreshTableView_();
        if (auto nav = page.navigationController()) nav->popViewControllerAnimated(true);
      }));
  api_->setFailBlock(platform::weakBind(this, [](YouLikeFilterViewController&, const std::optional<platform::HttpError>&) {
    TaviProgressHUD::showErrorWithStatus("网络不给力呀", MaskType::None);
  }));
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

}  // namespace app
