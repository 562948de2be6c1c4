// The brand and series picker under the car list's "品牌" button: the brands with cars on auction
// in the list's cities or sale session, on an indexed table (a row for all brands, the hot brands
// as a grid, then the brands under their index letters). Opening a brand slides its series panel
// in from the right; choosing all brands, all series of a brand or one series hands the choice to
// the list. The brands are asked again when the dealer's cities change.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "discovery/BrandAndSeriesModel.h"
#include "discovery/IndexedTableView.h"
#include "discovery/KDMBrandAndSeriesAPI.h"
#include "discovery/SeriesTableView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Gesture.h"

namespace app {

class BranchViewController : public BaseViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public IndexedTableView::IndexSource,
                             public platform::GestureRecognizerDelegate {
 public:
  static constexpr double kSlideSeconds = 0.3;

  BranchViewController();
  ~BranchViewController() override;
  std::string className() const override { return "BranchViewController"; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- what the list sets ----
  void setCityId(std::string id) { cityId_ = std::move(id); }
  const std::string& channalId() const { return channalId_; }
  void setChannalId(std::string id) { channalId_ = std::move(id); }
  void setBrandAndSeriseSelection(std::function<void(const BrandAndSeriesModel&)> f) { brandAndSeriseSelection_ = std::move(f); }

  void requestBrandAndSeries();
  void changeCity();
  // A tap on hot brand `index`.
  void topBrandClicked(std::size_t index);
  // The panel's choice of a series ("0" for all of the brand).
  void seriesClicked(const std::string& seriesId, const std::string& seriesName);
  void seriesTableStart();
  // Slides the panel out when it is open (a scroll of the brand table, a right swipe).
  void seriesTableEnd();
  void handleSwipes();

  // ---- state ----
  const std::vector<std::shared_ptr<CarIndexingModel>>& brandInfoArr() const { return brandInfoArr_; }
  const std::vector<std::shared_ptr<TopBrandModel>>& topBrandArr() const { return topBrandArr_; }
  const std::vector<std::string>& brandTitleArr() const { return brandTitleArr_; }
  const BrandAndSeriesModel& model() const { return model_; }
  const std::shared_ptr<KDMBrandAndSeriesAPI>& api() const { return api_; }
  std::shared_ptr<IndexedTableView> brandTableView() const { return brandTableView_; }
  std::shared_ptr<SeriesTableView> seriesTableView() const { return seriesTableView_; }
  bool isHaveTopBrand() const { return !topBrandArr_.empty(); }
  // The brand table's section of brand group `group`.
  int sectionOfGroup(std::size_t group) const { return 1 + (isHaveTopBrand() ? 1 : 0) + static_cast<int>(group); }

  // IndexedTableView::IndexSource
  std::vector<std::string> sectionIndexTitles(IndexedTableView&) override { return brandTitleArr_; }
  // TableViewDataSource / TableViewDelegate (the brand table)
  int numberOfSectionsInTableView(platform::TableView& table) override;
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView&, int) override { return 35; }
  double heightForFooterInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& table, int section) override;
  void didHighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didUnhighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;
  // GestureRecognizerDelegate: the swipe works together with the tables' own gestures.
  bool shouldRecognizeSimultaneouslyWithGestureRecognizer(platform::GestureRecognizer&, platform::GestureRecognizer&) override {
    return true;
  }

 private:
  void createBranchTableView();
  void createSeriesTableView();
  void resetModel();
  void renewalBrandTitle();
  void resetBrandTabelViewController();
  std::vector<std::string> getNowCityIdArr() const;
  // Opens brand `row` of group `group`: the model's brand, the panel filled and slid in.
  void openBrand(std::size_t group, std::size_t row);
  const CarBrandModel* brandAt(std::size_t group, std::size_t row) const;
  void handleReply(const std::shared_ptr<KDMNetworkResponseBase>& response);

  std::string cityId_;
  std::string channalId_ = "0";
  std::function<void(const BrandAndSeriesModel&)> brandAndSeriseSelection_;
  std::shared_ptr<IndexedTableView> brandTableView_;
  std::shared_ptr<SeriesTableView> seriesTableView_;
  std::vector<std::shared_ptr<TopBrandModel>> topBrandArr_;
  std::vector<std::string> brandTitleArr_;
  std::vector<std::shared_ptr<CarIndexingModel>> brandInfoArr_;
  std::shared_ptr<KDMBrandAndSeriesAPI> api_;
  platform::IndexPath brandIndexPath_ = platform::IndexPath::forRow(0, 0);
  BrandAndSeriesModel model_;
  std::vector<platform::Subscription> observers_;
};

}  // namespace app
