// The series panel of the brand picker: slides in from the right over three quarters of the page
// when a brand is opened. It shows the brand, a row for all its series, and the series grouped by
// manufacturer with the number of their cars on auction; a tap on a series row (or on "全部车系")
// reports its id and name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "discovery/CarBrandModel.h"
#include "discovery/CarSeriesModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

namespace app {

class SeriesTableView : public platform::View,
                        public platform::TableViewDataSource,
                        public platform::TableViewDelegate {
 public:
  static constexpr double kCoverWidth = 45;

  explicit SeriesTableView(platform::Rect frame);
  std::string className() const override { return "SeriesTableView"; }
  // Builds the inner table (after the panel is owned by a shared pointer).
  void addMyTabelView();

  void setModel(std::shared_ptr<CarBrandModel> model) { model_ = std::move(model); }
  const std::shared_ptr<CarBrandModel>& model() const { return model_; }
  void setSeriesClicked(std::function<void(const std::string& id, const std::string& name)> f) { seriesClicked_ = std::move(f); }
  // Rebuilds the rows from the brand.
  void reloadSeriesData();

  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
  const std::vector<std::string>& titleArr() const { return titleArr_; }
  const std::string& brandName() const { return brandName_; }

  int numberOfSectionsInTableView(platform::TableView&) override;
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView& table, int section) override;
  double heightForFooterInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& table, int section) override;
  void didHighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didUnhighlightRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  void dealWithModel();
  const CarSeriesModel* seriesAt(platform::IndexPath path) const;

  std::shared_ptr<CarBrandModel> model_;
  std::function<void(const std::string&, const std::string&)> seriesClicked_;
  std::shared_ptr<platform::TableView> tableView_;
  std::string brandName_;
  std::optional<std::string> brandImage_;
  std::vector<std::string> titleArr_;
  // The series of each section from section 2 (one list a manufacturer).
  std::vector<std::vector<std::shared_ptr<CarSeriesModel>>> seriseAllArr_;
};

// The grey header of a brand-table or series-panel section: its text in bold grey over (246, 246,
// 246), a hairline along the bottom and, when asked, one along the top.
std::shared_ptr<platform::View> brandSectionHeader(const std::string& text, bool topLine);
// The hairline under a table's last section.
std::shared_ptr<platform::View> brandLastSectionFooter(double width);

}  // namespace app
