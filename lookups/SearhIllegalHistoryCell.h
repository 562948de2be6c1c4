// A row of the violation query history: the plate, the city, the date of the plate's first
// query, the totals and the number of violations not yet handled.
#pragma once

#include <memory>
#include <string>

#include "lookups/LookupHistoryCell.h"
#include "platform/ui/Label.h"

namespace app {

inline constexpr char kSearhIllegalHistoryCellIdentifier[] = "SearhIllegalHistoryCell";

class SearhIllegalHistoryCell : public LookupHistoryCell {
 public:
  static constexpr double kCellHeight = 100;

  SearhIllegalHistoryCell();
  std::string className() const override { return "SearhIllegalHistoryCell"; }
  static double cellHeight() { return kCellHeight; }

  std::string carPlate() const { return carPlateLabel->text(); }
  void setCarPlate(std::string text) { carPlateLabel->setText(std::move(text)); }
  std::string city() const { return cityLabel->text(); }
  void setCity(std::string text) { cityLabel->setText(std::move(text)); }
  std::string date() const { return dateLabel->text(); }
  void setDate(std::string text) { dateLabel->setText(std::move(text)); }
  std::string cutPoint() const { return cutPointLabel->text(); }
  void setCutPoint(std::string text) { cutPointLabel->setText(std::move(text)); }
  std::string fine() const { return fineLabel->text(); }
  void setFine(std::string text) { fineLabel->setText(std::move(text)); }
  std::string unHandledCount() const { return unHandledCountLabel->text(); }
  void setUnHandledCount(std::string text) { unHandledCountLabel->setText(std::move(text)); }

  std::shared_ptr<platform::Label> carPlateLabel, cityLabel, dateLabel, cutPointLabel, fineLabel, unHandledCountLabel;
  // The width of the totals column: narrower on the small screens.
  double widthConstraint = 110;

 protected:
  void layoutContent(double left) override;
};

}  // namespace app
