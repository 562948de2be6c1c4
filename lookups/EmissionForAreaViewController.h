// The emission standard a city sets for cars moved in, with the city's vehicle offices and a
// button to call each.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "lookups/KDMCityEmissionAPI.h"
#include "lookups/VehicleOfficeCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class EmissionForAreaViewController : public BaseViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
 public:
  using Text = std::optional<std::string>;
  static constexpr double kHeadHeight = 103;
  static constexpr double kOfficeHeaderHeight = 45;

  std::string className() const override { return "EmissionForAreaViewController"; }

  void setProvince(Text text) { province_ = std::move(text); }
  void setCityName(Text text) { cityName_ = std::move(text); }
  void setCityId(Text text) { cityId_ = std::move(text); }
  const Text& province() const { return province_; }
  const Text& cityName() const { return cityName_; }
  const Text& cityId() const { return cityId_; }

  void loadView() override;
  void viewDidLoad() override;
  void requestCityEmission();
  // "北京" for a city of its province's name, else "广东 深圳".
  static std::string areaText(const Text& province, const Text& cityName);
  // Asks the system to call the office; a number without a dialable character calls nothing.
  static bool callOffice(const KDMEmissionVehicleOffice& office);
  // The city picker on the emission areas whose pick pushes this page for the city on the
  // opener's stack, above the picker.
  static std::shared_ptr<platform::ViewController> cityPicker(platform::ViewController& opener);

  const std::vector<std::shared_ptr<KDMEmissionVehicleOffice>>& vehicleOffices() const { return vehicleOffices_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::Label>& areaLabel() const { return areaLabel_; }
  const std::shared_ptr<platform::Label>& emissionStandardLabel() const { return emissionStandardLabel_; }

  int numberOfSectionsInTableView(platform::TableView& t) override;
  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& t, int section) override;

 private:
  void fillOffice(VehicleOfficeCell& cell, std::size_t row);

  Text province_, cityName_, cityId_;
  std::vector<std::shared_ptr<KDMEmissionVehicleOffice>> vehicleOffices_;
  std::shared_ptr<KDMCityEmissionAPI> api_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::TableViewCell> headCell_;
  std::shared_ptr<platform::Label> areaLabel_, emissionStandardLabel_;
  std::shared_ptr<platform::View> headerView_;
  std::shared_ptr<VehicleOfficeCell> modelCell_;
};

}  // namespace app
