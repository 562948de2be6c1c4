// The valuation form: the dealer describes a car in four rows (trim, city, month of first
// registration, mileage band) and values it with the button below them; or values a car picked
// from the followed or bought cars; or opens the history of valuations. The picking buttons
// carry the dealer's counts of bought and followed cars, asked for on every appearance.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "valuation/CarValuationStoreModel.h"
#include "lookups/CitySelectViewCityModel.h"
#include "lookups/KDMGetCarCountAPI.h"
#include "platform/ui/Control.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "valuation/CellMessageModel.h"
#include "valuation/KDMCarValuationCarModel.h"
#include "valuation/KDMCarValuationCarSerialModel.h"
#include "valuation/KDMCarValuationCarSerialTrimModel.h"
#include "valuation/ValuationListedCar.h"

namespace app {

class CarValuationResultController;

class CarValuationController : public BaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::PickerViewDataSource,
                               public platform::PickerViewDelegate {
 public:
  // The my-cars list in picking mode (type 0 followed, 2 bought) with the block a tapped car goes
  // to. Installed where the app joins its subsystems; without it the picking buttons open nothing.
  using MyCarsPickerMaker = std::function<std::shared_ptr<platform::ViewController>(
      int type, std::function<void(const ValuationListedCar&)> pick)>;
  static void setMyCarsPickerMaker(MyCarsPickerMaker maker);

  static constexpr int kYearRows = 20;

  std::string className() const override { return "CarValuationController"; }

  // ---- form state ----
  const std::vector<CellMessageModel>& baseDataArray() const { return baseDataArray_; }
  const std::shared_ptr<KDMCarValuationCarModel>& carModel() const { return carModel_; }
  const std::shared_ptr<KDMCarValuationCarSerialModel>& serialModel() const { return serialModel_; }
  const std::shared_ptr<KDMCarValuationCarSerialTrimModel>& trimModel() const { return trimModel_; }
  const std::shared_ptr<CitySelectViewCityModel>& cityModel() const { return cityModel_; }
  const std::optional<std::string>& cityName() const { return cityName_; }
  const std::optional<std::string>& selectedProvince() const { return selectedProvince_; }
  int currentYear() const { return currentYear_; }
  int currentMonth() const { return currentMonth_; }
  // The wheel's position (−1: never opened); the confirmed month is kept apart from it.
  int selectYear() const { return selectYear_; }
  int selectMonth() const { return selectMonth_; }
  int confirmedYear() const { return confirmedYear_; }
  int confirmedMonth() const { return confirmedMonth_; }
  const std::string& mileageType() const { return mileageType_; }
  const std::optional<std::string>& mileage() const { return mileage_; }
  const std::optional<std::string>& selectMile() const { return selectMile_; }
  const std::shared_ptr<KDMGetCarCountAPI>& api() const { return api_; }

  // ---- views ----
  const std::shared_ptr<platform::TableView>& mainTableView() const { return mainTableView_; }
  const std::shared_ptr<platform::Button>& boughtCarButton() const { return boughtCarButton_; }
  const std::shared_ptr<platform::Button>& attentionButton() const { return attentionButton_; }
  const std::shared_ptr<platform::Button>& historyButton() const { return historyButton_; }
  const std::shared_ptr<platform::View>& grayContentView() const { return grayContentView_; }
  const std::shared_ptr<platform::View>& pickerViewContentView() const { return pickerViewContentView_; }
  const std::shared_ptr<platform::PickerView>& pickerView() const { return pickerView_; }
  double che300RightConstraint() const { return logoInset_; }
  double jinzhenguLeftConstraint() const { return logoInset_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- actions ----
  void checkFromBoughtCars();
  void checkFromAttentionCars();
  void checkFromHistoryCars();
  void checkPriceCars();
  void surePickerView();
  void dismisPickerView();

  // ---- steps ----
  void setDefaultValue();
  void clearUIDataSource();
  void getCurrentYearAndMonth();
  // The message of the topmost incomplete row; none when the form is complete.
  std::optional<std::string> testCanCheck() const;
  std::shared_ptr<CarValuationStoreModel> getSavedCheckCarMessageForSelfFillMessag() const;
  void checkPriceFromAttentionOrBoughtCars(const ValuationListedCar& car);
  void fillResultController(CarValuationResultController& result, const ValuationListedCar& car) const;
  // The band of a mileage in 10,000 km; each band includes its upper bound.
  static int getMilesTypeWithMiles(double miles);
  void updataSelectCarModelMsg(std::shared_ptr<KDMCarValuationCarModel> brand,
                               std::shared_ptr<KDMCarValuationCarSerialModel> series,
                               std::shared_ptr<KDMCarValuationCarSerialTrimModel> trim);
  void updataSelectCityAndProvince(const std::optional<std::string>& province,
                                   std::shared_ptr<CitySelectViewCityModel> city);
  void updataSelectMilesWithRow(int row);
  void updataCarLoginDate();
  void showPickerView();
  void dismissPickerViewWithUpdata(bool updata);
  void removeGrayView();

  // ---- table and wheel ----
  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  int numberOfComponentsInPickerView(platform::PickerView& picker) override;
  int numberOfRowsInComponent(platform::PickerView& picker, int component) override;
  std::shared_ptr<platform::View> viewForRow(platform::PickerView& p, int row, int component,
                                             std::shared_ptr<platform::View> reusing) override;
  double widthForComponent(platform::PickerView& p, int component) override;
  double rowHeightForComponent(platform::PickerView& p, int component) override;
  void didSelectRow(platform::PickerView& p, int row, int component) override;

 private:
  void reloadRow(int row);
  void pushPage(const std::shared_ptr<platform::ViewController>& page);
  void popPage();
  void openMyCars(int type);
  void setWheelTo(int year, int month);

  std::vector<CellMessageModel> baseDataArray_;
  std::shared_ptr<KDMCarValuationCarModel> carModel_;
  std::shared_ptr<KDMCarValuationCarSerialModel> serialModel_;
  std::shared_ptr<KDMCarValuationCarSerialTrimModel> trimModel_;
  std::shared_ptr<CitySelectViewCityModel> cityModel_;
  std::optional<std::string> cityName_, selectedProvince_;
  int currentYear_ = 0, currentMonth_ = 0;
  int selectYear_ = -1, selectMonth_ = -1;
  int confirmedYear_ = -1, confirmedMonth_ = -1;
  std::string mileageType_ = "-1";
  std::optional<std::string> mileage_, selectMile_;
  std::shared_ptr<KDMGetCarCountAPI> api_;
  double logoInset_ = 32;

  std::shared_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::View> footView_, grayContentView_, pickerViewContentView_;
  std::shared_ptr<platform::Button> boughtCarButton_, attentionButton_, historyButton_;
  std::shared_ptr<platform::PickerView> pickerView_;
};

}  // namespace app
