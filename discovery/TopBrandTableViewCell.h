// The hot brands of the brand picker: a grid of four a line, 95 points a line, with a hairline
// between lines; a tap reports the brand's position.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "discovery/TopBrandModel.h"
#include "discovery/TopBrandView.h"
#include "platform/ui/TableView.h"

namespace app {

class TopBrandTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "TopBrandTableViewCell";
  static constexpr int kPerLine = 4;
  static constexpr double kLineHeight = 95;

  TopBrandTableViewCell();
  std::string className() const override { return "TopBrandTableViewCell"; }

  // The grid's height for `count` hot brands.
  static double heightForCount(std::size_t count);

  void setBrandArr(std::vector<std::shared_ptr<TopBrandModel>> brands) { brandArr_ = std::move(brands); }
  void setTopBrandClick(std::function<void(std::size_t)> f) { topBrandClick_ = std::move(f); }
  // Lays the grid out afresh from the brands.
  void updateTopBrandCell();
  const std::vector<std::shared_ptr<TopBrandView>>& brandViews() const { return brandViews_; }
  std::size_t lineCount() const { return lines_; }

 private:
  std::vector<std::shared_ptr<TopBrandModel>> brandArr_;
  std::function<void(std::size_t)> topBrandClick_;
  std::vector<std::shared_ptr<TopBrandView>> brandViews_;
  std::vector<std::shared_ptr<platform::View>> lineViews_;
  std::size_t lines_ = 0;
};

}  // namespace app
