// The row of a car the dealer sold on: photo, name, resale price and the time it was sold.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class SoldTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "SoldTableViewCell";

  SoldTableViewCell();
  std::string className() const override { return "SoldTableViewCell"; }
  static void registerLayout();

  void carImageView(const std::optional<std::string>& url);
  void carName(const std::string& name);
  // "卖出价%@万" when the price is above 0, else "卖出价暂未报价"; "卖出价" in grey.
  void price(const std::string& price);
  void time(const std::string& time);

  void awakeFromNib() override;
  void layoutSubviews() override;

  const std::shared_ptr<platform::ImageView>& carImage() const { return carImageView_; }
  const std::shared_ptr<platform::Label>& carNameLabel() const { return carNameLabel_; }
  const std::shared_ptr<platform::Label>& priceLabel() const { return priceLabel_; }
  const std::shared_ptr<platform::Label>& timeLabel() const { return timeLabel_; }

 private:
  std::shared_ptr<platform::ImageView> carImageView_;
  std::shared_ptr<platform::Label> carNameLabel_;
  std::shared_ptr<platform::Label> priceLabel_;
  std::shared_ptr<platform::Label> timeLabel_;
};

}  // namespace app
