// The row base of the lookup histories: in edit mode a check button at the left ticks the row
// (its selected state is the tick) and the row's content moves right; out of it the button fades
// out and the content moves back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace app {

class LookupHistoryCell : public platform::TableViewCell {
 public:
  static constexpr double kEditingLeft = 70;
  static constexpr double kNormalLeft = 20;

  explicit LookupHistoryCell(std::string reuseIdentifier);

  // Called with the new tick when the dealer ticks or unticks the row.
  std::function<void(bool selected)> selectedWhenEditing;
  // Sets the tick without reporting it.
  void setSelectToDelete(bool selected);
  void clickStateButton();

  void setEditing(bool editing, bool animated) override;
  void setHighlighted(bool highlighted, bool animated) override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::Button>& stateButton() const { return stateButton_; }
  double leftConstraint() const { return leftConstraint_; }

 protected:
  // Lays out the row's own content from `left`.
  virtual void layoutContent(double left) = 0;
  // What else changes with the edit mode (the emission row hides its arrow).
  virtual void editingChanged(bool editing) { (void)editing; }

 private:
  std::shared_ptr<platform::Button> stateButton_;
  double leftConstraint_ = kNormalLeft;
};

}  // namespace app
