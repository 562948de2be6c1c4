// The emission lookup's home: the brand and model text of the vehicle licence with its search,
// the search by a followed car, the history, the standard of one city and the cities accepting a
// level, and an explanation overlay.
#pragma once

#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "lookups/KDMGetCarCountAPI.h"
#include "lookups/LookupFollowedCarPicker.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

namespace app {

// The page owns its views through shared pointers and also acts as the table's data source, the
// table's delegate and the text field's delegate. Since viewDidLoad calls shared_from_this, the
// page has to be owned by a shared_ptr, as one from make_shared is, before its view loads.
class EmissionHomeViewController : public BaseViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public platform::TextFieldDelegate {
 public:
  // Must cover the form built in buildCell: its last block starts at 206 and is 170 high, so it
  // ends at 376 and 19 remain below it.
  static constexpr double kCellHeight = 395;
  // Shown when the search button is tapped with an empty field.
  static constexpr char kEmptyTextTips[] = "请输入品牌型号！";

  std::string className() const override { return "EmissionHomeViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Starts a new count request on each call, cancelling one still under way.
  void updateCarCount();
  void clickSearchButton();
  void clickAttentionCarButton();
  void clickHistoryButton();
  void clickSingleAreaButton();
  void clickAllAreaButton();
  void clickAskButton();
  // Also the back action while the overlay is open.
  void clickCloseTipsButton();
  // Opens the result of a followed car over the followed list.
  void openFollowedCar(const FollowedCarForLookup& car);

  // The view accessors return null until loadView has run, and return references to the members,
  // so copy the pointer if it must outlive the page.
  const std::shared_ptr<platform::TextField>& carModelTextField() const { return carModelTextField_; }
  const std::shared_ptr<platform::Button>& searchButton() const { return searchButton_; }
  const std::shared_ptr<platform::Button>& attentionCarButton() const { return attentionCarButton_; }
  const std::shared_ptr<platform::Button>& historyButton() const { return historyButton_; }
  const std::shared_ptr<platform::Button>& singleAreaButton() const { return singleAreaButton_; }
  const std::shared_ptr<platform::Button>& allAreaButton() const { return allAreaButton_; }
  const std::shared_ptr<platform::Button>& askButton() const { return askButton_; }
  const std::shared_ptr<platform::View>& tipsView() const { return tipsView_; }
  const std::shared_ptr<platform::Label>& tipsLabel() const { return tipsLabel_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  // Null until the first updateCarCount, and a different object after each further call.
  const std::shared_ptr<KDMGetCarCountAPI>& getCarCountApi() const { return getCarCountApi_; }

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  bool textFieldShouldReturn(platform::TextField& f) override;

 private:
  void buildCell(double width);
  void buildTips();
  std::function<void()> clearTextBlock();

  std::shared_ptr<platform::TableView> tableView_;
  // The table's single cell, held here because it is not recreated.
  std::shared_ptr<platform::TableViewCell> cell_;
  std::shared_ptr<platform::TextField> carModelTextField_;
  std::shared_ptr<platform::Button> searchButton_, attentionCarButton_, historyButton_;
  std::shared_ptr<platform::Button> singleAreaButton_, allAreaButton_, askButton_, closeTipsButton_;
  // Outside the page's view tree except while the explanation is open.
  std::shared_ptr<platform::View> tipsView_;
  std::shared_ptr<platform::Label> tipsLabel_;
  // Kept so that leaving the page or a new request can cancel the one in flight.
  std::shared_ptr<KDMGetCarCountAPI> getCarCountApi_;
};

}  // namespace app
