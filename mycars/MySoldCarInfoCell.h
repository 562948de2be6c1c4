// The sale row of a car the dealer bought and sold on: what was paid, the sell price (its digits in
// orange) and when it was sold.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class MySoldCarInfoCell : public platform::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "MySoldCarInfoCell";
  static double cellHeight() { return 94; }
  MySoldCarInfoCell();
  std::string className() const override { return kReuseIdentifier; }

  // "实付总计: %@万元", "卖出价格: %@万元" and "卖出时间: %@"; a missing figure shows as "".
  void setInfoWithPayTotal(const std::string& payTotal, const std::string& sellPrice, const std::string& sellTime);

  const std::shared_ptr<platform::Label>& payTotalLabel() const { return payTotalLabel_; }
  const std::shared_ptr<platform::Label>& sellPriceLabel() const { return sellPriceLabel_; }
  const std::shared_ptr<platform::Label>& sellTime() const { return sellTime_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> payTotalLabel_;
  std::shared_ptr<platform::Label> sellPriceLabel_;
  std::shared_ptr<platform::Label> sellTime_;
};

}  // namespace app
