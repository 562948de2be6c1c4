// A row of the car page's bidding or order area (section 2), under the reuse identifier it was
// registered with: the area's state in words and one line of detail. The live auction's own rows
// (tender input, bidding prices, deal results) take the place of these as they are built.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class CarPageAreaCell : public platform::TableViewCell {
 public:
  static double cellHeight() { return 270; }
  explicit CarPageAreaCell(std::string identifier);
  std::string className() const override { return identifier_; }

  void setStateTitle(const std::string& title);
  void setDetail(const std::string& detail);
  std::shared_ptr<platform::Label> stateLabel() const { return stateLabel_; }
  std::shared_ptr<platform::Label> detailLabel() const { return detailLabel_; }
  void layoutSubviews() override;

 private:
  std::string identifier_;
  std::shared_ptr<platform::Label> stateLabel_;
  std::shared_ptr<platform::Label> detailLabel_;
};

}  // namespace app
