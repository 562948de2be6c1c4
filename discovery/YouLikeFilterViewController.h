// The subscription condition editor "订阅条件": the brand (and series) row, then ticks of start
// prices, ages, conditions and kinds of sale. Every change goes into the condition object it was
// given. Confirm writes the ticks into the condition, refuses without a brand ("请选择品牌") and,
// for editor type 0, stores the condition on the server; type 1 only checks.
//
// The brand comes from the valuation's car picker, which this page reaches through a maker the
// app installs (setBrandPickerMaker): the maker opens the picker in its subscription mode and
// hands back the chosen brand and series, each none for "all".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "discovery/ChooseCarSelectionsModel.h"
#include "discovery/KDMYouLikeSaveFilterAPI.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class YouLikeFilterViewController : public BaseViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
 public:
  struct PickedBrand {
    std::string modelid;
    std::string modelname;
  };
  struct PickedSeries {
    std::string carmodelid;
    std::string serialname;
  };
  using PickerChoice = std::function<void(const std::optional<PickedBrand>&, const std::optional<PickedSeries>&)>;
  // Makes the picker page that calls `choice` once and returns by itself.
  using BrandPickerMaker = std::function<std::shared_ptr<platform::ViewController>(PickerChoice choice)>;
  static void setBrandPickerMaker(BrandPickerMaker maker);

  static constexpr int kSections = 6;

  YouLikeFilterViewController() = default;
  ~YouLikeFilterViewController() override;
  std::string className() const override { return "YouLikeFilterViewController"; }
  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;

  const std::shared_ptr<ChooseCarSelectionsModel>& postModel() const { return postModel_; }
  void setPostModel(std::shared_ptr<ChooseCarSelectionsModel> model) { postModel_ = std::move(model); }
  void setRefreshTableView(std::function<void()> refresh) { refreshTableView_ = std::move(refresh); }
  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }

  void storageSelections(int section, const std::vector<std::string>& statuses);
  // The brand picker's answer.
  void didPick(const std::optional<PickedBrand>& brand, const std::optional<PickedSeries>& series);
  void openBrandPicker();
  void buttonClicked();
  std::string getPostData() const;
  static long numberOfButtonsInSection(int section) { return section == 2 ? 2 : 3; }

  const std::vector<std::vector<std::string>>& selectionsStatusArr() const { return selectionsStatusArr_; }
  std::shared_ptr<platform::Label> brandLabel() const { return brandLabel_; }
  std::shared_ptr<platform::Button> conformButton() const { return conformButton_; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
  const std::shared_ptr<KDMYouLikeSaveFilterAPI>& api() const { return api_; }

  // TableViewDataSource / TableViewDelegate
  int numberOfSectionsInTableView(platform::TableView&) override { return kSections; }
  int numberOfRowsInSection(platform::TableView&, int) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView&, int section) override { return section < 5 ? 35 : 0; }
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& table, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  void setSavedFilter();
  void postFilterInfoToServer();

  std::shared_ptr<ChooseCarSelectionsModel> postModel_;
  std::function<void()> refreshTableView_;
  int64_t type_ = 0;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::TableViewCell> brandCell_;
  std::shared_ptr<platform::Label> brandLabel_;
  std::shared_ptr<platform::Button> conformButton_;
  std::vector<std::string> filterArr_;
  std::vector<std::vector<std::string>> selectionsArr_;
  std::vector<std::vector<std::string>> selectionsStatusArr_;
  std::shared_ptr<KDMYouLikeSaveFilterAPI> api_;
};

}  // namespace app
