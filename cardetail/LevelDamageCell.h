// One damage-severity row of a version 2 report: a coloured circle, the title with its count and
// a look label the car page colours.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class LevelDamageCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "LevelDamageCell";
  static double cellHeight() { return 55; }
  LevelDamageCell();
  std::string className() const override { return "LevelDamageCell"; }
  void setCircleImageWithImageName(const std::string& imageName, const std::string& title);
  void hideLine();
  void showLine();

  std::shared_ptr<platform::Label> lookLabel() const { return lookLabel_; }
  std::shared_ptr<platform::ImageView> circleView() const { return circleView_; }
  std::shared_ptr<platform::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<platform::View> lineView() const { return lineView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> lookLabel_;
  std::shared_ptr<platform::ImageView> circleView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::View> lineView_;
};

}  // namespace app
