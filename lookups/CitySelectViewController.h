// The city picker: a province list, then the chosen province's cities in a second list that
// slides in over its right part. The opener hands it a data source and a block; the block gets
// the tapped city and the opener closes the picker (or pushes over it). The page never closes
// itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "lookups/CitySelectViewModelProtocol.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class CitySelectViewController : public BaseViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate {
 public:
  using CompleteSelection = std::function<void(const std::shared_ptr<CitySelectViewCityModel>& city)>;

  static constexpr double kCityListShownOffset = 134.5;
  static constexpr double kTipsBarHeight = 47;
  static constexpr double kRowHeight = 50;

  std::string className() const override { return "CitySelectViewController"; }

  const std::shared_ptr<CitySelectViewModelProtocol>& model() const { return model_; }
  void setModel(std::shared_ptr<CitySelectViewModelProtocol> model) { model_ = std::move(model); }
  void setCompleteSelectionWith(CompleteSelection block) { completeSelectionWith_ = std::move(block); }

  const std::shared_ptr<platform::TableView>& provinceTableView() const { return provinceTableView_; }
  const std::shared_ptr<platform::TableView>& cityTableView() const { return cityTableView_; }
  const std::shared_ptr<platform::View>& tableViewSeperateLine() const { return separateLine_; }
  const std::shared_ptr<platform::Label>& tipsLabel() const { return tipsLabel_; }
  double lineLeftConstraint() const { return lineLeft_; }
  double tipsHeightConstraint() const { return tipsHeight_; }

  void loadView() override;
  void viewDidLoad() override;

  void requestCityData();
  void showOrHideCarSeriesTableView(bool show, bool animated);

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void scrollViewDidEndDragging(platform::ScrollView& s, bool willDecelerate) override;

 private:
  void layoutLists();

  std::shared_ptr<CitySelectViewModelProtocol> model_;
  CompleteSelection completeSelectionWith_;
  std::shared_ptr<platform::TableView> provinceTableView_, cityTableView_;
  std::shared_ptr<platform::View> separateLine_;
  std::shared_ptr<platform::Label> tipsLabel_;
  double lineLeft_ = 0;
  double tipsHeight_ = 0;
};

}  // namespace app
