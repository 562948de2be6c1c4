// The valuation result: the car's model line and its registration, mileage and city line, then up
// to three price sources with their retail, trade and buying prices, which arrive through the
// price exchange. Until the reply is complete the price rows wait (animated dots). A new
// valuation is recorded in the history when the server starts to answer; one re-opened from the
// history is not recorded again. A tap on a source with a page of its own opens it in the browser.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "core/store/CarValuationStoreModel.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "valuation/CarValuationPriceModel.h"

namespace app {

class CarValuationResultController : public BaseViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  static constexpr int kShownSources = 3;
  static constexpr int64_t kPushFromForm = 0;
  static constexpr int64_t kPushFromHistory = 1;

  std::string className() const override { return "CarValuationResultController"; }

  // ---- inputs, set before the page is shown ----
  std::optional<std::string> carModelMessageSrtring, carAddressAndLoginDateMessageString;
  std::optional<std::string> cartrimid, buycardate, mileage, cityid, cityname;
  std::shared_ptr<CarValuationStoreModel> carStoreModel;
  int64_t pushTypeFromController = kPushFromForm;
  // Given by every opener: true clears the valuation form; then the opener returns to it.
  std::function<void(bool)> checkPriceSuccessBlock;

  // None until the prices are asked for.
  const std::optional<std::vector<std::shared_ptr<CarValuationPriceModel>>>& priceDataArray() const {
    return priceDataArray_;
  }

  const std::shared_ptr<platform::TableView>& mainTableView() const { return mainTableView_; }
  const std::shared_ptr<platform::Label>& carMessageLable() const { return carMessageLable_; }
  const std::shared_ptr<platform::Label>& carAddressAndDateLable() const { return carAddressAndDateLable_; }
  const std::shared_ptr<platform::Button>& checkNewOneButton() const { return checkNewOneButton_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void startCheckPrice();
  void stroreCarMessage();
  void updataTable();
  // The parameters of the price request, in the order they are sent.
  std::vector<std::pair<std::string, std::string>> priceRequestFields() const;

  int numberOfSectionsInTableView(platform::TableView& t) override;
  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& t, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  std::shared_ptr<CarValuationPriceModel> recordForRow(int row) const;

  std::optional<std::vector<std::shared_ptr<CarValuationPriceModel>>> priceDataArray_;
  std::shared_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::TableViewCell> carMessageCell_, headCell_;
  std::shared_ptr<platform::Label> carMessageLable_, carAddressAndDateLable_;
  std::shared_ptr<platform::View> headView_, footView_;
  std::shared_ptr<platform::Button> checkNewOneButton_;
};

}  // namespace app
