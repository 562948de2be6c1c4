// A row of the car-source preferences: the brand and series line over the other chosen options.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class PreferanceListTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "PreferanceListTableViewCell";

  PreferanceListTableViewCell();
  std::string className() const override { return "PreferanceListTableViewCell"; }
  void layoutSubviews() override;

  void brandName(const std::string& text) { brandLabel_->setText(text); }
  void contentsLabelText(const std::string& text) { contentsLabel_->setText(text); }
  const std::shared_ptr<platform::Label>& brandLabel() const { return brandLabel_; }
  const std::shared_ptr<platform::Label>& contentsLabel() const { return contentsLabel_; }

 private:
  std::shared_ptr<platform::Label> brandLabel_;
  std::shared_ptr<platform::Label> contentsLabel_;
};

}  // namespace app
