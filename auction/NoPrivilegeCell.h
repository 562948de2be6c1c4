// The car page's state row for a dealer who may not bid on the car: a fixed picture and words.
// The page also shows it with its own text ("网络不可用") in the standard text label; the fixed
// content then steps aside.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class NoPrivilegeCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "NoPrivilegeCell";
  NoPrivilegeCell();
  std::string className() const override { return kLayoutName; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::ImageView> pictureView_;
  std::shared_ptr<platform::Label> wordsLabel_;
};

}  // namespace app
