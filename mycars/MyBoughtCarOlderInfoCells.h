// The two order rows of a bought car from before the four-row family: the page still registers
// them under their names but shows neither. They give the figures as lines of text rather than
// one label a figure. Missing figures show as "".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class MyBoughtCarOlderInfoCell : public platform::TableViewCell {
 public:
  using Figure = std::optional<std::string>;
  std::string className() const override { return className_; }
  void setStatusImageWithName(const std::string& imageName, const std::string& title);

  const std::shared_ptr<platform::ImageView>& statusImageView() const { return statusImageView_; }
  const std::shared_ptr<platform::Label>& statusLabel() const { return statusLabel_; }
  void layoutSubviews() override;

 protected:
  explicit MyBoughtCarOlderInfoCell(std::string className);
  // `text` on `label` with this line spacing.
  static void setSpacedText(platform::Label& label, const std::string& text, double lineSpacing);
  std::shared_ptr<platform::Label> addLabel();

 private:
  std::string className_;
  std::shared_ptr<platform::ImageView> statusImageView_;
  std::shared_ptr<platform::Label> statusLabel_;
  std::vector<std::shared_ptr<platform::Label>> lines_;
};

}  // namespace app
