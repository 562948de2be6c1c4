// A row of the valuation history: the trim, then registration, mileage band and city, and a fixed
// caption line; in edit mode a check button at the left that ticks the row.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "valuation/CarValuationStoreModel.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kCarValuationHistoryCellIdentifier[] = "CarValuationHistoryCellDef";

class CarValuationHistoryCell : public platform::TableViewCell {
 public:
  using SelectIndex = std::function<void(int row, bool isSelect)>;

  CarValuationHistoryCell();
  std::string className() const override { return "CarValuationHistoryCell"; }

  void fillCarValuationHistoryCellWithRow(int row, bool isEditing, bool isSelected,
                                          const CarValuationStoreModel& carMsg, SelectIndex selectBlock);
  // The check button's tap: toggles the tick and reports it.
  void selectIndexClick();
  // A tap on the row's body in edit mode: ticks as given and reports it.
  void setCellSelectionStatus(bool selected);
  void setEditing(bool editing, bool animated) override;
  void layoutSubviews() override;

  // "未上牌" when the date has no "-", else "<year>年<month>月上牌".
  static std::string registrationText(const std::optional<std::string>& loginTime);
  // The text of the bottom line of every row; a row's record does not change it. Opening a
  // row values the car again, and this says so.
  static constexpr char kCheckDateCaption[] = "点击查看最新估价";

  std::shared_ptr<platform::Label> carMsgLable, carOtherMsgLable, checkDateLable;
  std::shared_ptr<platform::Button> selectButton;
  double carMessageLableRightSpaceConstraint = 20;
  double messageLableLeftSpaceConstraint = 20;
  int row = 0;
  bool isSelect = false;

 private:
  SelectIndex selectIndex_;
};

}  // namespace app
