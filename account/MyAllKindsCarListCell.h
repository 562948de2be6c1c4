// A car-list row of the personal centre: icon, title and the number of cars ("12辆").
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// The table registers the class under this identifier, the cell's constructor passes it on and the
// page dequeues with it, so all three must use this constant.
inline constexpr char kMyAllKindsCarListCellIdentifier[] = "myAllKindsCarListCellDef";

class MyAllKindsCarListCell : public platform::TableViewCell {
 public:
  MyAllKindsCarListCell();
  std::string className() const override { return "MyAllKindsCarListCell"; }

  // Replaces icon, title and count together; the count is a plain number, so "not known" cannot be
  // expressed here.
  void fillKindsCarListCellWithImageName(const std::string& imageName, const std::string& cellTitleName,
                                         int64_t carCount);

  std::shared_ptr<platform::ImageView> cellImageView() const { return icon_; }
  std::shared_ptr<platform::Label> cellTitleLable() const { return title_; }
  std::shared_ptr<platform::Label> carCountLable() const { return count_; }
  std::shared_ptr<platform::View> lineView() const { return line_; }

  // Overridden to colour the cell itself as well as calling the base class.
  void setHighlighted(bool highlighted, bool animated) override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> icon_;
  std::shared_ptr<platform::Label> title_, count_;
  // A bottom hairline, visible only until the first fill.
  std::shared_ptr<platform::View> line_;
};

}  // namespace app
