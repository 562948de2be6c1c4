// The car choice page: a brand from a letter-grouped list with an index column, then a series in
// a panel that slides in from the right, then a trim in a second panel over the whole page. In
// brand-and-series mode (for the subscription editor) the lists start with "all" rows and the
// page ends after the series, closing itself.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "valuation/CarValuationSelectCarHandle.h"

namespace app {

// Keeps the state of a choice made in three steps, brand, series and trim, with the loaded groups,
// the chosen section and row, and the chosen model held separately for each step. One object
// answers for the tables of all the steps, so the table passed to a callback tells which step it
// belongs to. Loaded lists come in through the three list-arrived methods and are held in arrays
// of groups. The result goes out through one of two blocks: one takes brand, series and trim, the
// other only brand and series.
class CarValuationSelectCarModelController : public BaseViewController,
                                             public platform::TableViewDataSource,
                                             public platform::TableViewDelegate,
                                             public platform::GestureRecognizerDelegate {
 public:
  using CarModelBlock = std::function<void(const std::shared_ptr<KDMCarValuationCarModel>&,
                                           const std::shared_ptr<KDMCarValuationCarSerialModel>&,
                                           const std::shared_ptr<KDMCarValuationCarSerialTrimModel>&)>;
  using GuessYoulikeCarBlock = std::function<void(const std::shared_ptr<KDMCarValuationCarModel>& brand,
                                                  const std::shared_ptr<KDMCarValuationCarSerialModel>& series)>;

  // The panel measures are public constants, so tests can compare the panel offsets with them
  // instead of repeating numbers. As an example, on a page 375 wide a left edge at 77 leaves 298
  // for a panel that reaches the right edge.
  static constexpr double kSeriesPanelLeft = 77;
  static constexpr double kSeriesPanelHiddenExtra = 45;
  static constexpr double kPanelSlideSeconds = 0.5;

  std::string className() const override { return "CarValuationSelectCarModelController"; }

  // The block is held until it is replaced or the page is destroyed. One that captures a
  // shared_ptr to this page would therefore keep the page alive; capture a weak_ptr instead.
  void setCarModelBlock(CarModelBlock block) { carModelBlock_ = std::move(block); }
  void setGuessYoulikeCarBlock(GuessYoulikeCarBlock block) { guessYoulikeCarBlock_ = std::move(block); }
  bool isGuessYoulike() const { return isGuessYoulike_; }
  // Only stores the flag and reloads nothing, so set it before the tables ask for their rows.
  void setIsGuessYoulike(bool value) { isGuessYoulike_ = value; }

  // ---- state, for the page's tests ----
  const std::shared_ptr<CarValuationSelectCarHandle>& selectCarHandle() const { return selectCarHandle_; }
  // The array getters return references to the members, not snapshots: a later load that changes
  // the member shows through a reference already taken. Copy the vector to compare the state
  // before and after.
  const std::vector<std::string>& pyCarModelArray() const { return pyCarModelArray_; }
  const std::vector<std::shared_ptr<KDMCarValuationCarSet>>& carModelDataArray() const { return carModelDataArray_; }
  const std::vector<std::shared_ptr<KDMCarValuationCarSerialModelSet>>& carSerialDataArray() const {
    return carSerialDataArray_;
  }
  const std::vector<std::shared_ptr<KDMCarValuationCarSerialTrimModelSet>>& carSerialtrimDataArray() const {
    return carSerialtrimDataArray_;
  }
  // Not null before a choice is made, since the member starts as a default-built model. Test the
  // model's contents or the stored row, not the pointer, to learn whether something was chosen.
  const std::shared_ptr<KDMCarValuationCarModel>& selectCarModel() const { return selectCarModel_; }
  const std::shared_ptr<KDMCarValuationCarSerialModel>& selectSerialModel() const { return selectSerialModel_; }
  const std::shared_ptr<KDMCarValuationCarSerialTrimModel>& selectSerialTrimModel() const {
    return selectSerialTrimModel_;
  }
  const std::shared_ptr<platform::TableView>& mainTableView() const { return mainTableView_; }
  const std::shared_ptr<platform::TableView>& carModelSerialTableView() const { return carModelSerialTableView_; }
  const std::shared_ptr<platform::TableView>& carSerialTrimTableView() const { return carSerialTrimTableView_; }
  const std::shared_ptr<platform::TableView>& indexTableView() const { return indexTableView_; }
  const std::shared_ptr<platform::LongPressGestureRecognizer>& longPress() const { return longPress_; }
  // The two lead getters report the stored offsets of the series and trim panels, which are 0
  // until something sets them.
  double carSerialTableLeadSpaceContraint() const { return serialLead_; }
  double carSerialTrimTableLaedSpaceContraint() const { return trimLead_; }
  double carIndexTopConstraint() const { return indexTop_; }
  double carIndexBottomConstraint() const { return indexBottom_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;

  // The loader's outcomes: the reply, or none for a failed load.
  void carModelListArrived(const std::shared_ptr<KDMNetworkResponseBase>& reply);
  void carSerialListArrived(const std::shared_ptr<KDMNetworkResponseBase>& reply);
  void carSerialtrimListArrived(const std::shared_ptr<KDMNetworkResponseBase>& reply);
  // The two move methods take the table by const reference, so which panel is meant has to follow
  // from the identity of the table passed in.
  void moveToLeftTableView(const platform::TableView& table);
  void moveToRightTableView(const platform::TableView& table);
  // Scrolls the brand list so that group `section` starts at the top.
  void scrollToBrandGroup(int section);

  // Section and row numbers count within one table only: section 0 of the brand list and section 0
  // of the series list are different groups. Each callback has to look at `t` before it uses an
  // index.
  int numberOfSectionsInTableView(platform::TableView& t) override;
  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& t, int section) override;
  void didHighlightRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didUnhighlightRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void scrollViewDidScroll(platform::ScrollView& s) override;
  // The answer decides whether two recognizers may act on the same touch, which matters here
  // because long-press and swipe recognizers share the page with scrolling tables.
  bool shouldRecognizeSimultaneouslyWithGestureRecognizer(platform::GestureRecognizer& g,
                                                          platform::GestureRecognizer& other) override;

 private:
  void layoutPanels();
  // One routine serves both panels; the flag picks the series panel when true and the trim panel
  // when false.
  void slidePanel(bool seriesPanel);
  void selectBrand(platform::IndexPath path);
  void selectSeries(platform::IndexPath path);
  void selectTrim(platform::IndexPath path);
  void indexLongPressed(platform::GestureRecognizer& gesture);
  void popSelf();
  void setRowHighlighted(platform::TableView& t, platform::IndexPath path, bool highlighted);

  CarModelBlock carModelBlock_;
  GuessYoulikeCarBlock guessYoulikeCarBlock_;
  // Off by default, so an opener that sets nothing gets the full choice down to the trim.
  bool isGuessYoulike_ = false;

  std::shared_ptr<CarValuationSelectCarHandle> selectCarHandle_;
  // Optional, so that a value not yet known stays distinct from an empty text.
  std::optional<std::string> serialid_, modelname_, serialname_;
  // The three chosen models start as empty objects rather than null, so they can be read or handed
  // to a block before a choice is made.
  std::shared_ptr<KDMCarValuationCarModel> selectCarModel_ = std::make_shared<KDMCarValuationCarModel>();
  std::shared_ptr<KDMCarValuationCarSerialModel> selectSerialModel_ = std::make_shared<KDMCarValuationCarSerialModel>();
  std::shared_ptr<KDMCarValuationCarSerialTrimModel> selectSerialTrimModel_ =
      std::make_shared<KDMCarValuationCarSerialTrimModel>();
  std::vector<std::string> pyCarModelArray_;
  std::vector<std::shared_ptr<KDMCarValuationCarSet>> carModelDataArray_;
  std::vector<std::shared_ptr<KDMCarValuationCarSerialModelSet>> carSerialDataArray_;
  std::vector<std::shared_ptr<KDMCarValuationCarSerialTrimModelSet>> carSerialtrimDataArray_;
  // Each pair locates a row in its own table. −1 is no valid section or row, so it cannot match a
  // real cell, while 0 would mark the first row from the start.
  int carModelSection_ = -1, carModelRow_ = -1;
  int carSerialSection_ = -1, carSerialRow_ = -1;
  int carSerialtrimSection_ = -1, carSerialtrimRow_ = -1;

  std::shared_ptr<platform::TableView> mainTableView_, carModelSerialTableView_, carSerialTrimTableView_,
      indexTableView_;
  std::shared_ptr<platform::View> carModelSerialTableContentView_;
  std::shared_ptr<platform::TableViewCell> allBrandCell_;
  std::shared_ptr<platform::Label> allBrandCellLable_;
  std::shared_ptr<platform::ImageView> seriesTableViewCover_;
  std::shared_ptr<platform::SwipeGestureRecognizer> serialSwipeGester_, trimSwipeGester_;
  std::shared_ptr<platform::LongPressGestureRecognizer> longPress_;
  // Offsets and widths of the two sliding panels, kept as plain numbers beside the views so that
  // the current layout can be read back through the getters.
  double serialLead_ = 0, trimLead_ = 0, serialWidth_ = 0, trimWidth_ = 0;
  double indexTop_ = 10, indexBottom_ = 10;
};

}  // namespace app
