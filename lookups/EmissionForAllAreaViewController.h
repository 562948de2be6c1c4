// The cities that accept cars moved in at an emission level: four level buttons (5 to 2), each
// level asked once and kept for the page's life, one row per province with its cities.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "lookups/KDMCitiesByEmissionAPI.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace app {

// The page is its table's data source and delegate. The button handlers and the public accessors
// work on the same per-level stores, which are empty until replies arrive.
class EmissionForAllAreaViewController : public BaseViewController,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate {
 public:
  static constexpr int kFailedState = 12;
  static constexpr double kButtonBarHeight = 50;

  std::string className() const override { return "EmissionForAllAreaViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  ~EmissionForAllAreaViewController() override;

  void emission5ButtonClicked() { selectLevel(5); }
  void emission4ButtonClicked() { selectLevel(4); }
  void emission3ButtonClicked() { selectLevel(3); }
  void emission2ButtonClicked() { selectLevel(2); }
  void requestCitiesWithEmissionLevel(int64_t level);

  static std::string storeKeyForEmissionLevel(int64_t level);
  // The two list getters return pointers into the page's maps, or null without an entry. Callers
  // must not keep them beyond the page or viewDidLoad, which clears the maps.
  const std::vector<std::string>* provinceArrayForEmissionLevel(int64_t level) const;
  void setProvinceArray(std::vector<std::string> provinces, int64_t level);
  const std::vector<std::string>* cityArrayForProvince(const std::string& province, int64_t level) const;
  // Passing no value for the cities removes the province's entry.
  void setCityArray(std::optional<std::vector<std::string>> cities, const std::string& province, int64_t level);
  std::shared_ptr<KDMCitiesByEmissionAPI> apiForEmissionLevel(int64_t level) const;
  void setApi(std::shared_ptr<KDMCitiesByEmissionAPI> api, int64_t level);

  int64_t selectedEmissionLevel() const { return selectedEmissionLevel_; }
  double selectedTagViewAlignYConstraint() const { return markerOffset_; }
  // The selection marker under the level buttons.
  const std::shared_ptr<platform::View>& selectedTagView() const { return marker_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  std::shared_ptr<platform::Button> levelButton(int64_t level) const;

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  // The common path of the four button methods; it needs the views from loadView.
  void selectLevel(int64_t level);
  void layoutPage();
  std::vector<std::string> citiesOfRow(int row) const;

  // 0 until viewDidLoad selects level 5; no list is stored under 0, so the table has no rows
  // before that.
  int64_t selectedEmissionLevel_ = 0;
  // Distance from the marker's centre to the page's centre, positive when the marker is on the
  // left.
  double markerOffset_ = 0;
  // Level key to province names, in the order of the reply, which is also the row order.
  std::map<std::string, std::vector<std::string>> provinceArrayDict_;
  // Level key, then province name, to cities. A province without an entry is shown by its name
  // alone.
  std::map<std::string, std::map<std::string, std::vector<std::string>>> cityArrayForEmissionDict_;
  // The latest request of each level, kept after it ends; isRequesting tells whether it still
  // runs.
  std::map<std::string, std::shared_ptr<KDMCitiesByEmissionAPI>> apiDict_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::Button> emission5Button_, emission4Button_, emission3Button_, emission2Button_;
  std::shared_ptr<platform::View> marker_;
};

}  // namespace app
