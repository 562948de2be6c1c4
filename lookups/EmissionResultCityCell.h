// A province with the cities that accept an emission level: the province name at the left, a
// separator a quarter of the screen in, and the cities three to a line beside it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kEmissionResultCityCellIdentifier[] = "EmissionResultCityCell";

class EmissionResultCityCell : public platform::TableViewCell {
 public:
  static constexpr double kRowHeightWithoutCities = 44;
  static constexpr double kCityFontSize = 16;

  EmissionResultCityCell();
  std::string className() const override { return "EmissionResultCityCell"; }

  void setProvince(const std::string& province, const std::vector<std::string>& cities);
  void setIsLastCell(bool last);
  static double cellHeightForCities(const std::vector<std::string>& cities);

  // Layout values: the first label's origin, the right end's margin, the gaps.
  static platform::Point beginOrigin();
  static double endInterval() { return 0; }
  static double xInterval() { return 0; }
  static double yInterval() { return 12; }
  static platform::Size sizeForCity(const std::string& city, const platform::Font& font);

  void layoutSubviews() override;

  std::shared_ptr<platform::Label> provinceLabel;
  std::shared_ptr<platform::View> sepLine, bottomLine;
  std::vector<std::shared_ptr<platform::Label>> cityLabels;
  double bottomLineLeadingConstraint = 12;
  double sepLineLeadingConstraint = 0;
  bool isLastCell = false;

 private:
  void layoutCityLabels();
  // The origin of each city label, the flow the layout and the height share.
  static std::vector<platform::Point> flow(const std::vector<platform::Size>& sizes);
};

}  // namespace app
