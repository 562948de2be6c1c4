/*
 * Picks a car in up to three steps on one page: the brand list fills it, the series panel slides
 * over the brands, and the trim list slides over both. One object serves all four tables and tells
 * them apart by address. A tap stores the choice, hands its texts to the loader and starts the
 * next list; the reply replaces that list's array and reloads its table. serialLead_ and trimLead_
 * hold the panels' left edges, and layoutPanels turns them into frames. With isGuessYoulike_ set,
 * "all" entries are added and the choice ends at the series.
 */
#include "valuation/CarValuationSelectCarModelController.h"

#include "platform/foundation/WeakBind.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/NoInfoView.h"
#include "valuation/CarSelectModelCell.h"
#include "valuation/CarSelectSerialAndTrimCell.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::IndexPath;
using platform::Rect;

namespace {

constexpr int kNoNetworkEmptyState = 12;
constexpr double kHeaderHeight = 35;
constexpr double kIndexWidth = 20;
constexpr double kIndexRight = 4;
constexpr char kIndexCellIdentifier[] = "CarIndexCellDef";

// The record at `path`, or none for a position outside the groups.
template <class Group>
auto rowOf(const std::vector<std::shared_ptr<Group>>& groups, IndexPath path) {
  using Record = typename decltype(Group::content)::value_type;
  // The deduced return type has to be the same at each return, hence an empty Record rather than a
  // plain nullptr. A null group counts as out of range.
  if (path.section < 0 || path.section >= static_cast<int>(groups.size()) || !groups[path.section]) return Record();
  const auto& rows = groups[path.section]->content;
  if (path.row < 0 || path.row >= static_cast<int>(rows.size())) return Record();
  return rows[path.row];
}

// Uses the same tests as rowOf, so a row counted here has a place there, and an unknown section or
// null group is simply empty.
template <class Group>
int rowCount(const std::vector<std::shared_ptr<Group>>& groups, int section) {
  if (section < 0 || section >= static_cast<int>(groups.size()) || !groups[section]) return 0;
  return static_cast<int>(groups[section]->content.size());
}

// A row of the index column: one letter in a label of its own, 19 by 20 points (the table's
// own text label keeps 15-point margins, which leave a 20-point column no room).
class CarIndexCell : public platform::TableViewCell {
 public:
  CarIndexCell() {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    textLabel()->setHidden(true);
    letter_->setFont(platform::Font::system(11));
    letter_->setTextColor(Color::rgb(163, 163, 163));
    letter_->setTextAlignment(platform::TextAlignment::Center);
    letter_->setBackgroundColor(Color::clear());
    contentView()->addSubview(letter_);
  }
  std::string className() const override { return "CarIndexCell"; }
  // The first row's letter sits 5 points lower.
  void setLetter(const std::string& text, bool firstRow) {
    letter_->setText(text);
    // Set for the first row and for the others alike, since a reused cell may come from either.
    // The 5 points match the extra height the first row gets: 23 against 18.
    letter_->setFrame(Rect::make(0, firstRow ? 5 : 0, 19, 20));
  }

 private:
  std::shared_ptr<platform::Label> letter_ = platform::makeView<platform::Label>(Rect::make(0, 0, 19, 20));
};

std::shared_ptr<platform::View> headerBand(const std::string& text, bool first) {
  const double width = platform::screenBounds().width();
  auto band = platform::makeView<platform::View>(Rect::make(0, 0, width, kHeaderHeight));
  band->setBackgroundColor(palette::pageGrey());
  auto label = platform::makeView<platform::Label>(Rect::make(20, 0, width - 40, kHeaderHeight));
  label->setFont(platform::Font::system(15));
  label->setTextColor(palette::plainText());
  label->setText(text);
  band->addSubview(label);
  auto bottom = platform::makeView<platform::ImageView>(Rect::make(0, kHeaderHeight - 0.5, width, 0.5));
  bottom->setImage(platform::Image::named("line-H"));
  band->addSubview(bottom);
  // The first group has no rows above it to be parted from, so it goes without the upper line.
  if (!first) {
    auto top = platform::makeView<platform::ImageView>(Rect::make(0, 0, width, 0.5));
    top->setImage(platform::Image::named("line-H"));
    band->addSubview(top);
  }
  return band;
}

}  // namespace

void CarValuationSelectCarModelController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  root->setBackgroundColor(Color::white());
  mainTableView_ = platform::makeView<platform::TableView>(screen);
  indexTableView_ = platform::makeView<platform::TableView>(Rect::make(0, 0, kIndexWidth, 0));
  indexTableView_->setBackgroundColor(Color::rgb(246, 246, 246, 0.9));
  indexTableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  carModelSerialTableContentView_ = platform::makeView<platform::View>(screen);
  carModelSerialTableContentView_->setBackgroundColor(Color::white());
  // Lies just outside the left edge of the panel, from -8 to 0, and moves with it because it is a
  // subview.
  seriesTableViewCover_ = platform::makeView<platform::ImageView>(Rect::make(-8, 0, 8, screen.height()));
  carModelSerialTableView_ = platform::makeView<platform::TableView>(screen);
  carModelSerialTableContentView_->addSubview(carModelSerialTableView_);
  carModelSerialTableContentView_->addSubview(seriesTableViewCover_);
  carSerialTrimTableView_ = platform::makeView<platform::TableView>(screen);
  // It slides over the whole page: opaque, so no series name shows through the trims.
  carSerialTrimTableView_->setBackgroundColor(Color::white());
  // A single kept cell is enough: only section 0 in isGuessYoulike_ mode uses it, and that section
  // has one row.
  allBrandCell_ = std::make_shared<platform::TableViewCell>();
  allBrandCellLable_ = platform::makeView<platform::Label>(Rect::make(20, 0, 200, 50));
  allBrandCellLable_->setFont(platform::Font::system(16));
  allBrandCellLable_->setTextColor(Color::rgb(38, 43, 47));
  allBrandCell_->contentView()->addSubview(allBrandCellLable_);
  // The order of adding is the stacking order: brands lowest, then the index column, the series
  // panel and the trims on top. An open panel therefore covers the index too.
  root->addSubview(mainTableView_);
  root->addSubview(indexTableView_);
  root->addSubview(carModelSerialTableContentView_);
  root->addSubview(carSerialTrimTableView_);
  serialSwipeGester_ = std::make_shared<platform::SwipeGestureRecognizer>();
  trimSwipeGester_ = std::make_shared<platform::SwipeGestureRecognizer>();
  longPress_ = std::make_shared<platform::LongPressGestureRecognizer>();
  carModelSerialTableContentView_->addGestureRecognizer(serialSwipeGester_);
  carSerialTrimTableView_->addGestureRecognizer(trimSwipeGester_);
  indexTableView_->addGestureRecognizer(longPress_);
  setView(root);
}

void CarValuationSelectCarModelController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("选择车型");
  attachBackButton(*this);
  // Made first, because the receivers and the load below go through it. The page is owned by a
  // shared_ptr by now, which the loader's weak reference needs.
  selectCarHandle_ = std::make_shared<CarValuationSelectCarHandle>(*this);
  auto self = shared_from_this();
  auto gestureDelegate = std::shared_ptr<platform::GestureRecognizerDelegate>(self, this);
  serialSwipeGester_->setDelegate(gestureDelegate);
  trimSwipeGester_->setDelegate(gestureDelegate);
  serialSwipeGester_->addTarget(
      this, platform::weakBind(
                this, [](CarValuationSelectCarModelController& page, platform::GestureRecognizer&) {
                  // A swipe on the series panel also sends away the trims, which belong to a
                  // series of that panel; a swipe on the trims closes those alone.
                  page.moveToRightTableView(*page.carModelSerialTableView_);
                  page.moveToRightTableView(*page.carSerialTrimTableView_);
                }));
  trimSwipeGester_->addTarget(
      this, platform::weakBind(
                this, [](CarValuationSelectCarModelController& page, platform::GestureRecognizer&) {
                  page.moveToRightTableView(*page.carSerialTrimTableView_);
                }));
  longPress_->addTarget(
      this,
      platform::weakBind(this, [](CarValuationSelectCarModelController& page,
                                  platform::GestureRecognizer& g) { page.indexLongPressed(g); }));

  // Brands load without a tap, so their receiver is set here, before startRequestCarModel; those
  // for series and trims are set when a brand or series is chosen.
  selectCarHandle_->carModelDataBlock =
      platform::weakBind(this, [](CarValuationSelectCarModelController& page,
                                  const std::shared_ptr<KDMNetworkResponseBase>& reply) {
        page.carModelListArrived(reply);
      });

  const double width = platform::screenBounds().width();
  // The width is cut by the panel's open position, so an open series panel ends exactly at the
  // screen's right edge. Both leads start from the full screen width, which puts the panels out of
  // sight.
  serialWidth_ = width - kSeriesPanelLeft;
  trimWidth_ = width;
  serialLead_ = width + kSeriesPanelHiddenExtra;
  trimLead_ = width;
  mainTableView_->registerClass<CarSelectModelCell>(kCarSelectModelCellIdentifier);
  indexTableView_->registerClass<CarIndexCell>(kIndexCellIdentifier);
  for (const auto& table : {mainTableView_, carModelSerialTableView_, carSerialTrimTableView_, indexTableView_}) {
    if (table != mainTableView_ && table != indexTableView_) {
      table->registerClass<CarSelectSerialAndTrimCell>(kCarSelectSerialAndTrimCellIdentifier);
    }
    if (table != indexTableView_) {
      table->setTableFooterView(platform::makeView<platform::View>(Rect::make(0, 0, width, 20)));
      table->setSeparatorColor(Color::rgb(222, 222, 222));
    }
    table->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
    table->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  }
  // Stays hidden until carModelListArrived has letters to show.
  indexTableView_->setHidden(true);
  layoutPanels();
  selectCarHandle_->startRequestCarModel();
  seriesTableViewCover_->setImage(platform::Image::named("SeriesViewCover"));
  seriesTableViewCover_->setBackgroundColor(Color::clear());
  seriesTableViewCover_->setUserInteractionEnabled(true);
}

void CarValuationSelectCarModelController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  if (selectCarHandle_) selectCarHandle_->cancleRequest();
}

// The one place that moves the panels. Positions are changed by writing the leads and calling
// this, so a later layout does not undo a slide.
void CarValuationSelectCarModelController::layoutPanels() {
  const Rect bounds = view()->bounds();
  mainTableView_->setFrame(Rect::make(0, 0, bounds.width(), bounds.height()));
  carModelSerialTableContentView_->setFrame(Rect::make(serialLead_, 0, serialWidth_, bounds.height()));
  carModelSerialTableView_->setFrame(Rect::make(0, 0, serialWidth_, bounds.height()));
  carSerialTrimTableView_->setFrame(Rect::make(trimLead_, 0, trimWidth_, bounds.height()));
  // With bounds of 320 by 568 and 63 points free above and below, the column runs from x 296 to
  // 316 and is 442 high. The lower limit of 0 keeps large insets from giving a negative height.
  indexTableView_->setFrame(Rect::make(bounds.width() - kIndexWidth - kIndexRight, indexTop_, kIndexWidth,
                                       std::max(0.0, bounds.height() - indexTop_ - indexBottom_)));
}

void CarValuationSelectCarModelController::carModelListArrived(const std::shared_ptr<KDMNetworkResponseBase>& reply) {
  removeNoInfoView(*mainTableView_);
  // The cast yields none for a null reply, which is how the loader reports a failure, and for a
  // reply of another kind; both lead to the empty state with its retry.
  if (auto brands = std::dynamic_pointer_cast<KDMCarModelResponse>(reply)) {
    pyCarModelArray_.clear();
    // One index entry per group, in step with the groups; a group without a letter shows "#".
    for (const auto& group : brands->carSetModelArray) pyCarModelArray_.push_back(group->letter.value_or("#"));
    carModelDataArray_ = brands->carSetModelArray;
    if (isGuessYoulike_) {
      // Both inserts go to the front and belong together: index row n scrolls to section n, so the
      // letters and groups must stay equally long and in the same order.
      pyCarModelArray_.insert(pyCarModelArray_.begin(), "#");
      auto all = std::make_shared<KDMCarValuationCarSet>();
      all->letter = "全部";
      auto allBrands = std::make_shared<KDMCarValuationCarModel>();
      allBrands->modelname = "全部品牌";
      all->content.push_back(allBrands);
      carModelDataArray_.insert(carModelDataArray_.begin(), all);
    }
    const double height = view()->bounds().height();
    // Rows are 18 points high, except that the first and last have 23, which is where the 10 comes
    // from. For 24 letters in 568 points: 568 - 10 - 432 = 126, so 63 above and below, leaving
    // 442, the exact height of the rows. When they do not fit, the earlier insets stay.
    const double spare = height - 10 - 18.0 * static_cast<double>(pyCarModelArray_.size());
    if (spare > 0) indexTop_ = indexBottom_ = spare / 2;
    indexTableView_->layer().setCornerRadius(9.5);
    indexTableView_->setHidden(false);
  } else {
    carModelDataArray_.clear();
    pyCarModelArray_.clear();
    indexTableView_->layer().setCornerRadius(2);
    indexTableView_->setHidden(true);
    showNoInfoViewOfType(*mainTableView_, kNoNetworkEmptyState,
                         platform::weakBind(this, [](CarValuationSelectCarModelController& page) {
                           page.selectCarHandle_->startRequestCarModel();
                         }));
  }
  // Before the reloads, so the index column already has its new height.
  layoutPanels();
  indexTableView_->reloadData();
  mainTableView_->reloadData();
}

void CarValuationSelectCarModelController::carSerialListArrived(const std::shared_ptr<KDMNetworkResponseBase>& reply) {
  removeNoInfoView(*carModelSerialTableView_);
  if (auto series = std::dynamic_pointer_cast<KDMCarSerialResponse>(reply)) {
    carSerialDataArray_ = series->carSerialArray;
    // The added group takes section 0; selectSeries reads that section as "any series of this
    // brand".
    if (isGuessYoulike_) {
      auto all = std::make_shared<KDMCarValuationCarSerialModelSet>();
      all->modelname = "全部";
      auto allSeries = std::make_shared<KDMCarValuationCarSerialModel>();
      allSeries->serialname = "全部车系";
      all->content.push_back(allSeries);
      carSerialDataArray_.insert(carSerialDataArray_.begin(), all);
    }
  } else {
    carSerialDataArray_.clear();
    showNoInfoViewOfType(
        *carModelSerialTableView_, kNoNetworkEmptyState,
        platform::weakBind(this, [](CarValuationSelectCarModelController& page) {
          removeNoInfoView(*page.carModelSerialTableView_);
          page.selectCarHandle_->startRequestWithApiType(CarValuationSelectCarHandle::kCarSerials);
        }));
  }
  carModelSerialTableView_->reloadData();
}

void CarValuationSelectCarModelController::carSerialtrimListArrived(
    const std::shared_ptr<KDMNetworkResponseBase>& reply) {
  removeNoInfoView(*carSerialTrimTableView_);
  // No "all" entry here: in isGuessYoulike_ mode the choice ends at the series and trims are not
  // asked for.
  if (auto trims = std::dynamic_pointer_cast<KDMCarSerialtrimResponse>(reply)) {
    carSerialtrimDataArray_ = trims->carSerialTrimArray;
  } else {
    carSerialtrimDataArray_.clear();
    showNoInfoViewOfType(*carSerialTrimTableView_, kNoNetworkEmptyState,
                         platform::weakBind(this, [](CarValuationSelectCarModelController& page) {
                           page.selectCarHandle_->startRequestWithApiType(
                               CarValuationSelectCarHandle::kCarSerialTrims);
                         }));
  }
  carSerialTrimTableView_->reloadData();
}

void CarValuationSelectCarModelController::slidePanel(bool seriesPanel) {
  (void)seriesPanel;
  // layoutPanels sets both panels, so one animation carries any lead changed before this call, and
  // the parameter makes no difference.
  platform::View::animate(kPanelSlideSeconds, [this] { layoutPanels(); });
}

// Opens a panel. The table's address says which; one that is not the series table is taken as the
// trims. The series stop at kSeriesPanelLeft, while the trims go all the way to 0.
void CarValuationSelectCarModelController::moveToLeftTableView(const platform::TableView& table) {
  const bool series = &table == carModelSerialTableView_.get();
  if (series) {
    serialLead_ = kSeriesPanelLeft;
  } else {
    trimLead_ = 0;
  }
  slidePanel(series);
}

// Closes a panel by putting its lead past the screen's width. Calling it for a closed panel
// changes nothing visible, so callers need not check first.
void CarValuationSelectCarModelController::moveToRightTableView(const platform::TableView& table) {
  const bool series = &table == carModelSerialTableView_.get();
  const double width = platform::screenBounds().width();
  if (series) {
    serialLead_ = width + kSeriesPanelHiddenExtra;
  } else {
    trimLead_ = width + kSeriesPanelHiddenExtra;
  }
  slidePanel(series);
}

void CarValuationSelectCarModelController::scrollToBrandGroup(int section) {
  if (section < 0 || section >= static_cast<int>(carModelDataArray_.size())) return;
  if (rowCount(carModelDataArray_, section) == 0) return;
  mainTableView_->scrollToRowAtIndexPath({section, 0}, platform::TableViewScrollPosition::Top, false);
}

void CarValuationSelectCarModelController::indexLongPressed(platform::GestureRecognizer& gesture) {
  // Began and Changed both count, so the brand list follows a finger that is drawn along the
  // letters; the end of the press does nothing more.
  if (gesture.state() != platform::GestureState::Began && gesture.state() != platform::GestureState::Changed) return;
  const auto point = gesture.locationInView(indexTableView_.get());
  // A row of the index stands for the section of the same number. A point outside the rows gives
  // no path and leaves the list where it is.
  if (auto path = indexTableView_->indexPathForRowAtPoint(point)) scrollToBrandGroup(path->row);
}

void CarValuationSelectCarModelController::popSelf() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void CarValuationSelectCarModelController::selectBrand(IndexPath path) {
  auto record = rowOf(carModelDataArray_, path);
  if (!record) return;
  // The added "all brands" entry: two nulls tell the receiver that neither brand nor series is
  // fixed. Without a receiver the page stays open.
  if (isGuessYoulike_ && path.section == 0) {
    if (guessYoulikeCarBlock_) {
      auto block = guessYoulikeCarBlock_;
      block(nullptr, nullptr);
      popSelf();
    }
    return;
  }
  moveToRightTableView(*carSerialTrimTableView_);
  moveToLeftTableView(*carModelSerialTableView_);
  selectCarModel_ = record;
  modelname_ = record->modelname;
  // The loader copies this into the request when a load starts, so it has to be set before the
  // start below.
  selectCarHandle_->modelname = modelname_;
  mainTableView_->reloadData();
  // A second tap on the same brand only opens the panel again with the series it already has. Row
  // and section are compared together, as row numbers repeat in each group.
  if (path.row != carModelRow_ || path.section != carModelSection_) {
    selectCarHandle_->carSerialDataBlock =
        platform::weakBind(this, [](CarValuationSelectCarModelController& page,
                                    const std::shared_ptr<KDMNetworkResponseBase>& reply) {
          page.carSerialListArrived(reply);
        });
    // The series request names the brand; a brand without a name cannot be asked for.
    if (record->modelname && !record->modelname->empty()) {
      selectCarHandle_->startRequestWithApiType(CarValuationSelectCarHandle::kCarSerials);
    } else {
      carSerialListArrived(nullptr);
    }
  }
  carModelRow_ = path.row;
  carModelSection_ = path.section;
  // -1 matches no row, so the next tap on a series loads its trims even if it sits where the last
  // chosen one did.
  carSerialRow_ = carSerialSection_ = carSerialtrimRow_ = carSerialtrimSection_ = -1;
}

void CarValuationSelectCarModelController::selectSeries(IndexPath path) {
  auto record = rowOf(carSerialDataArray_, path);
  if (!record) return;
  if (!isGuessYoulike_) moveToLeftTableView(*carSerialTrimTableView_);
  selectSerialModel_ = record;
  serialid_ = record->serialid;
  serialname_ = record->serialname;
  selectCarHandle_->serialid = serialid_;
  selectCarHandle_->serialname = serialname_;
  carModelSerialTableView_->reloadData();
  if (isGuessYoulike_) {
    if (guessYoulikeCarBlock_) {
      auto block = guessYoulikeCarBlock_;
      // Section 0 is the added "all series" entry and is reported as a brand with a null series;
      // any other row passes its own record.
      block(selectCarModel_, path.section == 0 ? nullptr : record);
      popSelf();
    }
    return;
  }
  // The same series tapped again keeps its trims and does not ask for them twice. selectBrand
  // resets these positions, so this holds only within one brand choice.
  if (path.row != carSerialRow_ || path.section != carSerialSection_) {
    selectCarHandle_->carSerialtrimDataBlock =
        platform::weakBind(this, [](CarValuationSelectCarModelController& page,
                                    const std::shared_ptr<KDMNetworkResponseBase>& reply) {
          page.carSerialtrimListArrived(reply);
        });
    // The trim request names the series by id and name; without them it cannot be asked for.
    if (record->serialid && !record->serialid->empty() && record->serialname && !record->serialname->empty()) {
      selectCarHandle_->startRequestWithApiType(CarValuationSelectCarHandle::kCarSerialTrims);
    } else {
      carSerialtrimListArrived(nullptr);
    }
  }
  carSerialRow_ = path.row;
  carSerialSection_ = path.section;
  carSerialtrimRow_ = carSerialtrimSection_ = -1;
}

void CarValuationSelectCarModelController::selectTrim(IndexPath path) {
  // Without a receiver a tap on a trim changes nothing, not even the stored choice.
  if (!carModelBlock_) return;
  auto record = rowOf(carSerialtrimDataArray_, path);
  if (!record) return;
  selectSerialTrimModel_ = record;
  carSerialtrimRow_ = path.row;
  carSerialtrimSection_ = path.section;
  auto block = carModelBlock_;
  // Brand and series come from the earlier two taps. The page is not popped here, unlike after the
  // guessYoulikeCarBlock_ calls.
  block(selectCarModel_, selectSerialModel_, selectSerialTrimModel_);
}

int CarValuationSelectCarModelController::numberOfSectionsInTableView(platform::TableView& t) {
  if (&t == mainTableView_.get()) return static_cast<int>(carModelDataArray_.size());
  if (&t == carModelSerialTableView_.get()) return static_cast<int>(carSerialDataArray_.size());
  if (&t == carSerialTrimTableView_.get()) return static_cast<int>(carSerialtrimDataArray_.size());
  return 1;
}

int CarValuationSelectCarModelController::numberOfRowsInSection(platform::TableView& t, int section) {
  if (&t == mainTableView_.get()) return rowCount(carModelDataArray_, section);
  if (&t == carModelSerialTableView_.get()) return rowCount(carSerialDataArray_, section);
  if (&t == carSerialTrimTableView_.get()) return rowCount(carSerialtrimDataArray_, section);
  // One index row for each brand group, so that row and section numbers agree.
  return static_cast<int>(carModelDataArray_.size());
}

std::shared_ptr<platform::TableViewCell> CarValuationSelectCarModelController::cellForRowAtIndexPath(
    platform::TableView& t, IndexPath path) {
  if (&t == indexTableView_.get()) {
    auto cell = std::dynamic_pointer_cast<CarIndexCell>(t.dequeueReusableCellWithIdentifier(kIndexCellIdentifier, path));
    if (!cell) return cell;
    cell->setLetter(path.row < static_cast<int>(pyCarModelArray_.size()) ? pyCarModelArray_[path.row] : "", path.row == 0);
    return cell;
  }
  if (&t == mainTableView_.get()) {
    auto record = rowOf(carModelDataArray_, path);
    if (isGuessYoulike_ && path.section == 0) {
      allBrandCellLable_->setText(record ? record->modelname.value_or("") : "");
      return allBrandCell_;
    }
    auto cell = std::dynamic_pointer_cast<CarSelectModelCell>(
        t.dequeueReusableCellWithIdentifier(kCarSelectModelCellIdentifier, path));
    if (cell && record) {
      cell->fillCarModelCellWithCarModelMessage(*record, path.row == carModelRow_ && path.section == carModelSection_);
    }
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<CarSelectSerialAndTrimCell>(
      t.dequeueReusableCellWithIdentifier(kCarSelectSerialAndTrimCellIdentifier, path));
  if (!cell) return cell;
  if (&t == carModelSerialTableView_.get()) {
    auto record = rowOf(carSerialDataArray_, path);
    cell->fillCarSerialAndTrimCellWithCarMessage(record ? record->serialname.value_or("") : "", false);
  } else {
    auto record = rowOf(carSerialtrimDataArray_, path);
    cell->fillCarSerialAndTrimCellWithCarMessage(record ? record->fld_trim.value_or("") : "", false);
  }
  return cell;
}

double CarValuationSelectCarModelController::heightForRowAtIndexPath(platform::TableView& t, IndexPath path) {
  if (&t == indexTableView_.get()) {
    const int last = static_cast<int>(pyCarModelArray_.size()) - 1;
    // These heights are counted in carModelListArrived when it centres the column; change them
    // together.
    return path.row == 0 || path.row == last ? 23 : 18;
  }
  if (&t == carSerialTrimTableView_.get()) {
    auto record = rowOf(carSerialtrimDataArray_, path);
    // Trim rows vary in height. A throwaway cell is filled with the same text as in
    // cellForRowAtIndexPath and measured, so the two must go on using the same field.
    CarSelectSerialAndTrimCell measure;
    measure.fillCarSerialAndTrimCellWithCarMessage(record ? record->fld_trim.value_or("") : "", false);
    return measure.fittedHeight() + 1;
  }
  return 50;
}

double CarValuationSelectCarModelController::heightForHeaderInSection(platform::TableView& t, int section) {
  (void)section;
  return &t == indexTableView_.get() ? 0 : kHeaderHeight;
}

std::shared_ptr<platform::View> CarValuationSelectCarModelController::viewForHeaderInSection(platform::TableView& t,
                                                                                             int section) {
  std::optional<std::string> title;
  // The index table passes none of these tests and gets no header; a group without a title still
  // gets a band, with empty text.
  if (&t == mainTableView_.get() && section < static_cast<int>(carModelDataArray_.size())) {
    title = carModelDataArray_[section]->letter;
  } else if (&t == carModelSerialTableView_.get() && section < static_cast<int>(carSerialDataArray_.size())) {
    title = carSerialDataArray_[section]->modelname;
  } else if (&t == carSerialTrimTableView_.get() && section < static_cast<int>(carSerialtrimDataArray_.size())) {
    title = carSerialtrimDataArray_[section]->year;
  } else {
    return nullptr;
  }
  return headerBand(title.value_or(""), section == 0);
}

void CarValuationSelectCarModelController::setRowHighlighted(platform::TableView& t, IndexPath path, bool highlighted) {
  auto cell = t.cellForRowAtIndexPath(path);
  if (auto brand = std::dynamic_pointer_cast<CarSelectModelCell>(cell)) {
    const bool chosen = path.row == carModelRow_ && path.section == carModelSection_;
    // The chosen brand stays marked when the finger lifts; others fall back to plain.
    brand->setTextIsSelect(highlighted || chosen);
  } else if (auto row = std::dynamic_pointer_cast<CarSelectSerialAndTrimCell>(cell)) {
    row->setTextIsHighlighted(highlighted);
  }
}

void CarValuationSelectCarModelController::didHighlightRowAtIndexPath(platform::TableView& t, IndexPath path) {
  setRowHighlighted(t, path, true);
}

void CarValuationSelectCarModelController::didUnhighlightRowAtIndexPath(platform::TableView& t, IndexPath path) {
  setRowHighlighted(t, path, false);
}

void CarValuationSelectCarModelController::didSelectRowAtIndexPath(platform::TableView& t, IndexPath path) {
  t.deselectRowAtIndexPath(path, true);
  if (&t == indexTableView_.get()) {
    scrollToBrandGroup(path.row);
  } else if (&t == mainTableView_.get()) {
    selectBrand(path);
  } else if (&t == carModelSerialTableView_.get()) {
    selectSeries(path);
  } else {
    selectTrim(path);
  }
}

void CarValuationSelectCarModelController::scrollViewDidScroll(platform::ScrollView& s) {
  if (&s == mainTableView_.get()) {
    // Exact comparison works because an open panel's lead was assigned this very constant, or 0
    // for the trims. Closing changes the lead at once, so the slide starts with the first scroll
    // event and the following ones find nothing to do.
    if (serialLead_ == kSeriesPanelLeft) moveToRightTableView(*carModelSerialTableView_);
    if (trimLead_ == 0) moveToRightTableView(*carSerialTrimTableView_);
  } else if (&s == carModelSerialTableView_.get()) {
    if (trimLead_ == 0) moveToRightTableView(*carSerialTrimTableView_);
  }
}

bool CarValuationSelectCarModelController::shouldRecognizeSimultaneouslyWithGestureRecognizer(
    platform::GestureRecognizer& g, platform::GestureRecognizer& other) {
  (void)g, (void)other;
  // Lets the swipes be recognized together with other gestures on the same views, such as the
  // tables' own scrolling.
  return true;
}

}  // namespace app
