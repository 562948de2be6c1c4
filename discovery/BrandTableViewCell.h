// A brand row of the brand picker: the brand's logo and name, the name orange while the row is
// under the finger.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class BrandTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "BrandTableViewCell";
  BrandTableViewCell();
  std::string className() const override { return "BrandTableViewCell"; }

  void setbrandIconLogoImage(const std::optional<std::string>& url);
  void setCarBrandNameLabelText(const std::string& name);
  // Orange (YES) or grey (NO) name.
  void carBrandNameLabelTextColor(bool highlighted);
  void setCellNotSelected() { carBrandNameLabelTextColor(false); }

  std::shared_ptr<platform::ImageView> carBrandIcon() const { return carBrandIcon_; }
  std::shared_ptr<platform::Label> carBrandNameLabel() const { return carBrandNameLabel_; }

 private:
  std::shared_ptr<platform::ImageView> carBrandIcon_;
  std::shared_ptr<platform::Label> carBrandNameLabel_;
};

}  // namespace app
