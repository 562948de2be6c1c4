/*
 * Sends one violation query when the page loads and turns the answer into table rows, a
 * congratulation or a no-result view. requestIllegalRecords notes in asked_ what is sent and hides
 * the table; takeAnswer later records a success in the history, shows the table again and reloads
 * it. Rows, heights and headers are read from the shared model through records() whenever the
 * table asks, so the page holds no copy of the violations. The model has to be set before the view
 * loads, or viewDidLoad starts no query.
 */
#include "lookups/LookupPageView.h"
#include "core/util/Palette.h"
#include "lookups/SearchIllegalResultViewController.h"

#include "core/NavigationBarStyle.h"
#include "core/store/KeyValueStoreManager.h"
#include "lookups/IllegalVehicleStoreModel.h"
#include "lookups/LookupSupport.h"
#include "lookups/SearchIllegalResultCell.h"
#include "lookups/SearchIllegalResultHeaderView.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "ui/TaviProgressHUD.h"

#include "platform/ui/NavigationController.h"

namespace app {

using platform::AttributedString;
using platform::Color;
using platform::ControlState;
using platform::Rect;

namespace {

// The strip kept free under the table for the button: 15 points above it, 44 for the button and 15
// below.
constexpr double kBottomHeight = 74;

std::shared_ptr<platform::Label> label(Rect frame, double size, Color color) {
  auto l = platform::makeView<platform::Label>(frame);
  l->setFont(platform::Font::system(size));
  l->setTextColor(color);
  return l;
}

// "<prefix><number><unit>" with the number and the unit coloured.
AttributedString total(const char* prefix, const std::string& number, const char* unit) {
  AttributedString text(platform::format("%@%@%@", prefix, number, unit));
  const std::string head(prefix);
  // Number and unit are looked up as one string, so a single range colours both: in "共扣3分" that is
  // "3分". If the range is not found the text stays uncoloured.
  if (auto range = LookupSupport::rangeOf(text.string(), number + unit, head.size())) {
    text.addAttributes({.color = palette::orange()}, *range);
  }
  return text;
}

}  // namespace

// Creates every view the other methods write to, so none of them may run before it. The table and
// button get their working frames from layoutPage, and the congratulation views stay hidden until
// an answer without violations arrives.
void SearchIllegalResultViewController::loadView() {
  const Rect screen = platform::screenBounds();
  const double width = screen.width();
  auto root = platform::makeView<LookupPageView>(screen);
  root->setBackgroundColor(palette::pageGrey());
  tableView_ = platform::makeView<platform::TableView>(screen);
  tableView_->setBackgroundColor(palette::pageGrey());
  // The summary is one cell kept for the page's life and not taken from the table's reuse, so
  // fillSummary can write straight into its labels.
  summaryCell_ = std::make_shared<platform::TableViewCell>();
  summaryCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  auto content = summaryCell_->contentView();
  content->setBackgroundColor(Color::white());
  carPlateLabel_ = label(Rect::make(16, 16, width - 32, 30), 24, Color::rgb(38, 43, 47));
  recordCountLabel_ = label(Rect::make(16, 60, width - 32, 22), 16, Color::rgb(38, 43, 47));
  cutPointLabel_ = label(Rect::make(16, 96, width - 32, 22), 16, Color::rgb(38, 43, 47));
  fineLabel_ = label(Rect::make(16, 128, width - 32, 22), 16, Color::rgb(38, 43, 47));
  for (const auto& l : {carPlateLabel_, recordCountLabel_, cutPointLabel_, fineLabel_}) content->addSubview(l);
  congratulationImageView_ = platform::makeView<platform::ImageView>(Rect::make((width - 90) / 2, 60, 90, 90));
  congratulationImageView_->setImage(platform::Image::named("illegal_congratulation"));
  congratulationImageView_->setBackgroundColor(Color::rgb(255, 220, 170));
  congratulationImageView_->setHidden(true);
  congratulationLabel_ = label(Rect::make(20, 170, width - 40, 90), 16, palette::plainText());
  congratulationLabel_->setNumberOfLines(0);
  congratulationLabel_->setHidden(true);
  searchButton_ = platform::Button::make();
  searchButton_->setTitle("再查一辆", ControlState::Normal);
  searchButton_->setTitleColor(Color::white(), ControlState::Normal);
  root->addSubview(tableView_);
  // Added after the table, so the congratulation lies over it; the table is visible again, without
  // rows, when these two are shown.
  root->addSubview(congratulationImageView_);
  root->addSubview(congratulationLabel_);
  root->addSubview(searchButton_);
  setView(root);
}

void SearchIllegalResultViewController::layoutPage() {
  const Rect bounds = view()->bounds();
  // On a page 667 points high the table gets 593 and the button runs from 608 to 652. The lower
  // bound of 0 keeps the table's height from going negative on a page shorter than the strip.
  tableView_->setFrame(Rect::make(0, 0, bounds.width(), std::max(0.0, bounds.height() - kBottomHeight)));
  searchButton_->setFrame(Rect::make(16, bounds.height() - kBottomHeight + 15, bounds.width() - 32, 44));
}

void SearchIllegalResultViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto root = std::dynamic_pointer_cast<LookupPageView>(view())) {
    // Lays the page out again whenever the root view reports a layout, so the frames follow a
    // change of its bounds. The lambda captures nothing and gets the page as its argument.
    root->onLayout = platform::weakBind(this, [](SearchIllegalResultViewController& page) { page.layoutPage(); });
  }
  setTitle("查违章");
  attachBackButton(*this);
  // The cell class must be registered before the first reload, because cellForRowAtIndexPath
  // dequeues by this identifier.
  tableView_->registerClass<SearchIllegalResultCell>(kSearchIllegalResultCellIdentifier);
  tableView_->setTableFooterView(platform::makeView<platform::View>(Rect::make(0, 0, 0, 0)));
  LookupSupport::serve(*tableView_, *this);
  LookupSupport::stretch(*searchButton_, "button_orange", "button_orange_pressed");
  searchButton_->addTarget(this, platform::ControlEventTouchUpInside,
                           platform::weakBind(this, [](SearchIllegalResultViewController& page, platform::Control&) {
                             page.searchAnotherButtonClicked();
                           }));
  layoutPage();
  // Comes last because the query hides the table at once and its answer writes to the views and
  // reloads the table, all of which must be set up by then.
  requestIllegalRecords();
}

void SearchIllegalResultViewController::showLoadingView() {
  TaviProgressHUD::showWithStatus("加载中...", *this);
  tableView_->setHidden(true);
}

void SearchIllegalResultViewController::removeLoadingView() {
  TaviProgressHUD::dismiss();
  tableView_->setHidden(false);
}

// Starts a query for what the model holds now. Without a model it returns before the overlay
// appears, since no answer would come to take it away.
void SearchIllegalResultViewController::requestIllegalRecords() {
  if (!model_) return;
  showLoadingView();
  // The history records the car as it was asked: the form shares the model and may hold another
  // plate by the time the answer comes.
  asked_ = IllegalVehicleStoreModel();
  asked_.region = model_->carPlateArea;
  asked_.plateNumber = model_->carPlateNumber;
  asked_.city = model_->city;
  asked_.cityCode = model_->cityCode;
  // The numbers as they go out: asked again from the history, the row sends exactly these.
  asked_.engineNumber = model_->numberToSend(SearchIllegalModel::Entry::EngineNumber);
  asked_.recognizeNumber = model_->numberToSend(SearchIllegalModel::Entry::RecognizeNumber);
  asked_.numbersAsSent = "1";
  // The answer holds the page until it arrives, so the overlay goes and the query is recorded
  // also when the dealer has left the page.
  auto page = std::static_pointer_cast<SearchIllegalResultViewController>(shared_from_this());
  model_->requestIllegalRecordsWithCompletion(
      [page](const std::optional<std::string>& message) { page->takeAnswer(message); });
}

// A message means the query failed, none means success. A failure is not recorded in the history;
// the no-result view is put up instead. The overlay goes in both cases, and the closing reload
// also runs after a failure, when the model holds no answer and the table therefore becomes empty.
void SearchIllegalResultViewController::takeAnswer(const std::optional<std::string>& message) {
  if (message) {
    removeLoadingView();
    showNoInfoViewOfType(*tableView_, kNoResultState, nullptr);
  } else {
    saveSearchResult();
    removeLoadingView();
    // Decided by the count the answer states, not by the number of records it carries; the table's
    // rows go by the records.
    if (recordsCount() == 0) {
      congratulationImageView_->setHidden(false);
      congratulationLabel_->setHidden(false);
      congratulationLabel_->setAttributedText(congratulationString());
    }
  }
  tableView_->reloadData();
}

const std::vector<std::shared_ptr<KDMIllegalRecord>>& SearchIllegalResultViewController::records() const {
  // The method returns a reference, so the empty list must outlive the call. A reference to the
  // model's own list ends when the model drops that answer, so do not keep it across a new query.
  static const std::vector<std::shared_ptr<KDMIllegalRecord>> none;
  return model_ && model_->cityRecords ? model_->cityRecords->records : none;
}

int64_t SearchIllegalResultViewController::recordsCount() const {
  return model_ && model_->cityRecords ? model_->cityRecords->count : 0;
}

std::string SearchIllegalResultViewController::plateText() const {
  if (!model_) return {};
  const std::string number = model_->carPlateNumber.value_or("");
  // The dot goes after the first character of the number: "京" and "a12345" become "京a·12345", then
  // "京A·12345". Missing parts count as empty text.
  return platform::asciiUpper(platform::format("%@%@·%@", model_->carPlateArea.value_or(""), platform::utf16Prefix(number, 1),
                                               platform::utf16Substring(number, 1, platform::utf16Length(number))));
}

AttributedString SearchIllegalResultViewController::congratulationString() const {
  const std::string plate = plateText();
  // The city is the one named in the answer, not the one picked in the form.
  const std::string city = model_ && model_->cityRecords ? model_->cityRecords->city.value_or("") : std::string();
  AttributedString text(platform::format("恭喜您！\n车牌%@在%@行驶记录良好，\n无违章记录，要继续保持哦！", plate, city));
  LookupSupport::colour(text, plate, palette::orange());
  LookupSupport::colour(text, city, palette::orange());
  platform::ParagraphStyle style;
  style.lineSpacing = 5;
  style.alignment = platform::TextAlignment::Center;
  // Applied once the text is complete, so the spacing and centring cover its whole length, line
  // breaks included.
  text.addAttributes({.paragraph = style}, {0, text.length()});
  return text;
}

// Runs each time the table asks for the summary row and rewrites all four labels from the model.
// It uses model_ unchecked: that row exists only while records() is not empty, which needs a model
// with an answer.
void SearchIllegalResultViewController::fillSummary() {
  carPlateLabel_->setText(plateText());
  const int64_t count = recordsCount();
  if (count > 0) {
    const std::string digits = std::to_string(count);
    AttributedString text(platform::format("您有%@条未处理的违章记录", digits));
    LookupSupport::colour(text, digits, Color::rgb(242, 105, 105));
    recordCountLabel_->setAttributedText(text);
  } else {
    recordCountLabel_->setText("您没有未处理的违章记录");
  }
  // A total the answer did not give is shown as 0.
  cutPointLabel_->setAttributedText(total("共扣", model_->totalCutScore.value_or("0"), "分"));
  fineLabel_->setAttributedText(total("共罚款", model_->totalFine.value_or("0"), "元"));
}

void SearchIllegalResultViewController::saveSearchResult() {
  if (!model_) return;
  // What was asked comes from the copy made at sending time, while the totals and violations below
  // come from the model's answer.
  IllegalVehicleStoreModel record = asked_;
  // A plate queried before keeps its place in the history (its first creation time) but shows
  // the city and numbers of this query, which a re-opened query then asks again.
  if (auto stored = KDMKeyValueStoreManager::sharedInstance().store().getObjectById(record.storeId(), kIllegalVehicleTable)) {
    IllegalVehicleStoreModel earlier;
    // The stored row is read back in full, but only its creation time is carried over; everything
    // else is written anew.
    earlier.reflectDataFromJsonObject(*stored);
    record.createDate = earlier.createDate;
  }
  record.totalCutScore = model_->totalCutScore;
  record.totalFine = model_->totalFine;
  record.attention = model_->isAttention;
  auto cityRecords = std::make_shared<IllegalCityRecordsStoreModel>();
  cityRecords->city = model_->cityRecords ? model_->cityRecords->city : std::nullopt;
  // Creates the list even when nothing follows, so a query without violations is stored with an
  // empty list and not with none.
  cityRecords->records.emplace();
  int unhandled = 0;
  for (const auto& each : records()) {
    if (!each) continue;
    auto stored = std::make_shared<IllegalRecordStoreModel>();
    stored->content = each->act;
    stored->date = each->date;
    stored->place = each->area;
    stored->cutScore = each->fen;
    stored->fine = each->money;
    cityRecords->records->push_back(std::move(stored));
    // Only the exact text "0" counts as unhandled. Records marked "0", "1" and not marked at all
    // give a count of 1, though all three are stored.
    if (each->handled == "0") ++unhandled;
  }
  record.cityRecords.emplace();
  record.cityRecords->push_back(cityRecords);
  record.unHandledCount = std::to_string(unhandled);
  // Covers a plate not stored before as well as a stored row that carries no creation time.
  if (!record.createDate || record.createDate->empty()) record.createDate = LookupSupport::createDateNow();
  KDMKeyValueStoreManager::sharedInstance().putObject(record.dictionaryFromProperties(), record.storeId(),
                                                      kIllegalVehicleTable);
}

void SearchIllegalResultViewController::searchAnotherButtonClicked() {
  // The handler runs first, while this page is still on the navigation stack; without a navigation
  // controller nothing is popped.
  if (searchAgainHandler_) searchAgainHandler_();
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

int SearchIllegalResultViewController::numberOfSectionsInTableView(platform::TableView& t) {
  (void)t;
  return 2;
}

int SearchIllegalResultViewController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t;
  // Without violations the summary row is left out too, so the congratulation or the no-result
  // view stands over an empty table.
  if (records().empty()) return 0;
  return section == 0 ? 1 : static_cast<int>(records().size());
}

std::shared_ptr<platform::TableViewCell> SearchIllegalResultViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                                  platform::IndexPath path) {
  if (path.section == 0) {
    fillSummary();
    return summaryCell_;
  }
  auto cell = std::dynamic_pointer_cast<SearchIllegalResultCell>(
      t.dequeueReusableCellWithIdentifier(kSearchIllegalResultCellIdentifier, path));
  // A row outside the list, or one whose record is null, gets its cell back unfilled;
  // heightForRowAtIndexPath gives such a row a height of 0.
  if (!cell || path.row < 0 || path.row >= static_cast<int>(records().size()) || !records()[path.row]) return cell;
  const auto& record = *records()[path.row];
  cell->setIllegalContentString(record.act.value_or(""));
  cell->setLocationString(record.area.value_or(""));
  cell->setDateString(record.date.value_or(""));
  cell->setCutPointAttributedString(AttributedString(platform::format("%@分", record.fen.value_or(""))));
  cell->setFineAttributedString(AttributedString(platform::format("%@元", record.money.value_or(""))));
  return cell;
}

double SearchIllegalResultViewController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t;
  if (path.section == 0) return kSummaryHeight;
  if (path.row < 0 || path.row >= static_cast<int>(records().size()) || !records()[path.row]) return 0;
  const auto& record = *records()[path.row];
  // Takes the same two texts the cell is filled with, place first and content second.
  return SearchIllegalResultCell::cellHeigtForIllegalLocation(record.area.value_or(""), record.act.value_or(""));
}

double SearchIllegalResultViewController::heightForHeaderInSection(platform::TableView& t, int section) {
  (void)t;
  // Must use the same condition as viewForHeaderInSection, so that space is kept exactly when
  // there is a header to fill it.
  return section == 1 && !records().empty() ? SearchIllegalResultHeaderView::kHeight : 0;
}

double SearchIllegalResultViewController::heightForFooterInSection(platform::TableView& t, int section) {
  (void)t;
  return section == 0 ? kFooterHeight : 0;
}

std::shared_ptr<platform::View> SearchIllegalResultViewController::viewForHeaderInSection(platform::TableView& t,
                                                                                          int section) {
  (void)t;
  if (section != 1 || records().empty()) return nullptr;
  auto header = std::make_shared<SearchIllegalResultHeaderView>();
  // Records that are not empty prove that the model and its answer exist, so both can be used here
  // without a check.
  header->setCityString(model_->cityRecords->city.value_or(""));
  return header;
}

std::shared_ptr<platform::View> SearchIllegalResultViewController::viewForFooterInSection(platform::TableView& t,
                                                                                          int section) {
  (void)t;
  if (section != 0) return nullptr;
  // A clear strip that separates the summary from the violations and lets the grey page show
  // through.
  auto footer = platform::makeView<platform::View>(Rect::make(0, 0, 0, kFooterHeight));
  footer->setBackgroundColor(Color::clear());
  return footer;
}

}  // namespace app
