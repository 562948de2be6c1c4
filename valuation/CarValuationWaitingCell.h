// A price row still waiting for its source: animated dots that cycle once a second from the
// moment the row is made.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kCarValuationWaitingCellIdentifier[] = "CarValuationWaitingCellDef";

class CarValuationWaitingCell : public platform::TableViewCell {
 public:
  CarValuationWaitingCell();
  ~CarValuationWaitingCell() override;
  std::string className() const override { return "CarValuationWaitingCell"; }

  std::shared_ptr<platform::ImageView> waitingImage, waitingDotImage;
  // The dots' left offset: ((screen width − 128) × 2 ÷ 3) − 38.
  double trailLeftContraint = 0;

  void layoutSubviews() override;
};

}  // namespace app
