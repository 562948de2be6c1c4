// The mileage chooser: six bands, the tapped one handed back by its row number. The opener pops
// the page from its block.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "platform/ui/TableView.h"

namespace app {

class CarValuationSelectMilesController : public BaseViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate {
 public:
  // The bands in row order; the row number is the band's index.
  static const std::vector<std::string>& mileageBands();

  std::string className() const override { return "CarValuationSelectMilesController"; }

  // The band drawn as marked; −1 for none. Loading the page sets it to −1.
  int selectRow() const { return selectRow_; }
  void setSelectRow(int row) { selectRow_ = row; }
  void setRowBlock(std::function<void(int row)> block) { rowBlock_ = std::move(block); }
  const std::shared_ptr<platform::TableView>& mainTableView() const { return mainTableView_; }

  void loadView() override;
  void viewDidLoad() override;

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t,
                                                                 platform::IndexPath path) override;
  void didHighlightRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didUnhighlightRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  int selectRow_ = -1;
  std::function<void(int row)> rowBlock_;
  std::shared_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::View> footView_;
};

}  // namespace app
