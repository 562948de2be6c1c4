// A fixed line under the tips of a car without centralised payment.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class ImportantTipFreeLabelCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "ImportantTipFreeLabelCell";
  static double cellHeight() { return 30; }
  ImportantTipFreeLabelCell();
  std::string className() const override { return "ImportantTipFreeLabelCell"; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> label_;
};

}  // namespace app
