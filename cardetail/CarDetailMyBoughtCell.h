// The header row of a bought car: name, the summary line, the order serial and a function button
// the my-bought page titles and wires.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// Shows plain texts handed in one setter at a time and holds no car model, so optional values must
// be resolved to strings before they get here. The tap action is kept apart from the button's
// title, so whoever fills the row sets both.
class CarDetailMyBoughtCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "CarDetailMyBoughtCell";
  // Static, so a table can ask for the height before any row exists.
  static double cellHeight() { return 110; }
  CarDetailMyBoughtCell();
  std::string className() const override { return "CarDetailMyBoughtCell"; }

  void setAuctionNameWithName(const std::string& name);
  // All five arguments are strings, so the compiler accepts two swapped ones without complaint;
  // keep this order.
  void setYearMileColorWithYear(const std::string& year, const std::string& mile, const std::string& color,
                                const std::string& carLevel, const std::string& plateNum);
  void setOrderSerialWith(const std::string& serial);
  void setStartPriceWithPrice(const std::string& price);
  void setFunctionButtonTitleWith(const std::string& title);
  // Replaces the action set before, so a row reused for another car keeps the old action until
  // this runs again. Whatever the function captures lives as long as the row holds it.
  void setButtonClicked(std::function<void()> action) { buttonClicked_ = std::move(action); }
  void buttonClicked();

  std::shared_ptr<platform::Label> carNameLabel() const { return carNameLabel_; }
  std::shared_ptr<platform::Label> yearMileColorLabel() const { return yearMileColorLabel_; }
  std::shared_ptr<platform::Label> priceTitleLabel() const { return priceTitleLabel_; }
  std::shared_ptr<platform::Label> startPriceLabel() const { return startPriceLabel_; }
  std::shared_ptr<platform::Button> functionButton() const { return functionButton_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> carNameLabel_;
  std::shared_ptr<platform::Label> yearMileColorLabel_;
  std::shared_ptr<platform::Label> priceTitleLabel_;
  std::shared_ptr<platform::Label> startPriceLabel_;
  std::shared_ptr<platform::Button> functionButton_;
  std::function<void()> buttonClicked_;
};

}  // namespace app
