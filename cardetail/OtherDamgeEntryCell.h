// The entry to the other damages of a version 3 report.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class OtherDamgeEntryCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "OtherDamgeEntryCell";
  static double cellHeight() { return 50; }
  OtherDamgeEntryCell();
  std::string className() const override { return "OtherDamgeEntryCell"; }
  std::shared_ptr<platform::Label> nameLabel() const { return nameLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> nameLabel_;
};

}  // namespace app
