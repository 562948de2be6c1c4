// A row of the city picker's two lists: one name, orange while the row is selected or touched,
// on light grey while touched.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kCityCellIdentifier[] = "CityCell";

class CityCell : public platform::TableViewCell {
 public:
  CityCell();
  std::string className() const override { return "CityCell"; }

  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  std::string name() const { return nameLabel_->text(); }
  void setName(const std::string& name) { nameLabel_->setText(name); }

  void setHighlighted(bool highlighted, bool animated) override;
  void setSelected(bool selected, bool animated) override;
  void layoutSubviews() override;

 private:
  void updateLook();

  std::shared_ptr<platform::Label> nameLabel_;
};

}  // namespace app
