// A row of the emission query history: the typed model text, or the trim's name for a query of
// a followed car, with a disclosure arrow that edit mode hides.
#pragma once

#include <memory>
#include <string>

#include "lookups/LookupHistoryCell.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

inline constexpr char kEmissionHistoryCellIdentifier[] = "EmissionHistoryCell";

class EmissionHistoryCell : public LookupHistoryCell {
 public:
  static constexpr double kCellHeight = 55;

  EmissionHistoryCell();
  std::string className() const override { return "EmissionHistoryCell"; }
  static double cellHeight() { return kCellHeight; }

  std::string carModelName() const { return carModelNameLabel->text(); }
  void setCarModelName(std::string text) { carModelNameLabel->setText(std::move(text)); }

  std::shared_ptr<platform::Label> carModelNameLabel;
  std::shared_ptr<platform::ImageView> arrowImageView;

 protected:
  void layoutContent(double left) override;
  void editingChanged(bool editing) override;
};

}  // namespace app
