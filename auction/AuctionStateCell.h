// What the car page's state rows (tender, waiting, bidding, results) have in common: a white row
// that takes no selection, with a status badge at its top left whose word sits on the badge.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class AuctionStateCell : public platform::TableViewCell {
 public:
  static constexpr double kMargin = 15;
  explicit AuctionStateCell(const std::string& identifier);

  // A named picture that stretches with its `cap`-point edges kept (button backgrounds).
  static platform::Image stretchable(const std::string& name, double cap);

  std::shared_ptr<platform::ImageView> statusImageView() const { return statusImageView_; }
  std::shared_ptr<platform::Label> statusLabel() const { return statusLabel_; }
  void layoutSubviews() override;

 protected:
  // A label of the row's content in the given size and colour.
  std::shared_ptr<platform::Label> addLabel(double fontSize, platform::Color color, bool bold = false);
  double contentWidth() const { return contentView()->bounds().width(); }

 private:
  std::shared_ptr<platform::ImageView> statusImageView_;
  std::shared_ptr<platform::Label> statusLabel_;
};

}  // namespace app
