// The first row of the series panel: the brand whose series it lists, logo and name.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class SeriseTopTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "SeriseTopTableViewCell";
  SeriseTopTableViewCell();
  std::string className() const override { return "SeriseTopTableViewCell"; }

  void brandImageName(const std::optional<std::string>& url);
  void brandName(const std::string& name);
  std::shared_ptr<platform::Label> brandNameLabel() const { return brandNameLabel_; }

 private:
  std::shared_ptr<platform::ImageView> brandImageView_;
  std::shared_ptr<platform::Label> brandNameLabel_;
};

}  // namespace app
