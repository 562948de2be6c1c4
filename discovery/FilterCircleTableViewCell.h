// A row of tick buttons, one per option, any number of them chosen at once: a round tick image
// and the option's name, orange while chosen. Every tap reports the row's statuses ("1" chosen,
// "0" not, one per option in order). The filter page and the subscription editor show one row
// per option group.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"

namespace app {

class FilterCircleTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "FilterCircleTableViewCell";
  static constexpr int kButtonTagBase = 1000;
  static constexpr double kButtonHeight = 24;
  static constexpr double kLineGap = 25;
  static constexpr double kTopInset = 20;
  static constexpr double kSideGap = 15;

  FilterCircleTableViewCell();
  std::string className() const override { return "FilterCircleTableViewCell"; }

  // The height of a row of `options` names at `perLine` a line: 49 points a line and 15 more.
  static double rowHeight(std::size_t options, long perLine);

  // Lays the row out afresh: one button per name, chosen where the status reads 1.
  void configCell(const std::vector<std::string>& titles, const std::vector<std::string>& statuses, long buttonNumber);
  void setCellSelectionsArr(std::function<void(const std::vector<std::string>&)> f) { cellSelectionsArr_ = std::move(f); }

  const std::vector<std::string>& titleArr() const { return titleArr_; }
  const std::vector<std::string>& selectionsArr() const { return selectionsArr_; }
  long buttonNumber() const { return buttonNumber_; }
  std::shared_ptr<platform::Button> buttonAtIndex(std::size_t index) const;
  void buttonClicked(platform::Button& sender);

 private:
  std::vector<std::string> titleArr_;
  std::vector<std::string> selectionsArr_;
  std::vector<std::shared_ptr<platform::Button>> buttons_;
  long buttonNumber_ = 1;
  std::function<void(const std::vector<std::string>&)> cellSelectionsArr_;
};

}  // namespace app
