// The after-sale menu ("售后服务"): the dealer's customer managers and the delivery progress of
// the cars bought. The home page's service button presents it in a navigation stack of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// One row of the menu: an icon and a name.
class AfterSaleTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "AfterSaleTableViewCell";

  AfterSaleTableViewCell();
  std::string className() const override { return "AfterSaleTableViewCell"; }
  static void registerLayout();

  void setNameText(const std::string& text);
  void setIconImageView(const std::string& imageName);
  void layoutSubviews() override;

  const std::shared_ptr<platform::ImageView>& afterSaleIcon() const { return afterSaleIcon_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }

 private:
  std::shared_ptr<platform::ImageView> afterSaleIcon_;
  std::shared_ptr<platform::Label> nameLabel_;
};

class AfterSaleViewController : public BaseViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "AfterSaleViewController";
  static constexpr double kRowHeight = 50;

  AfterSaleViewController();
  std::string className() const override { return "AfterSaleViewController"; }
  static void registerLayout();

  void viewDidLoad() override;

  const std::vector<std::string>& titleArr() const { return titleArr_; }
  const std::vector<std::string>& iconArr() const { return iconArr_; }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_.lock(); }
  // The row of a section tapped: 0 the customer managers, 1 the delivery schedule.
  void openSection(int section);

  // TableViewDataSource / TableViewDelegate
  int numberOfSectionsInTableView(platform::TableView&) override { return static_cast<int>(titleArr_.size()); }
  int numberOfRowsInSection(platform::TableView&, int) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override { return kRowHeight; }
  double heightForHeaderInSection(platform::TableView& table, int section) override;
  double heightForFooterInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& table, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  std::weak_ptr<platform::TableView> tableView_;
  std::vector<std::string> titleArr_;
  std::vector<std::string> iconArr_;
};

}  // namespace app
