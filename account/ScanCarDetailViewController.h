// The scanned car page: a short report of a car the dealer scanned before its inspection was
// published, with its photos (a tap opens the photo browser), its parking place and seven rows of
// facts. Every row is shown, with "" for a value the reply lacks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/SimpleReportModel.h"
#include "core/BaseViewController.h"
#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

namespace app {

class ReportInfoItemCell;

class ScanCarDetailViewController : public BaseViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
 public:
  static constexpr double kReportRowHeight = 40;
  std::string className() const override { return "ScanCarDetailViewController"; }

  // Set before the page is shown.
  void setInfoDict(platform::Json info) { infoDict_ = std::move(info); }
  const platform::Json& infoDict() const { return infoDict_; }
  const SimpleReportModel& simpleModel() const { return simpleModel_; }
  const std::vector<std::string>& nameArray() const { return nameArray_; }
  const std::vector<std::string>& contentArray() const { return contentArray_; }
  std::shared_ptr<platform::TableView> mainTableView() const { return mainTableView_; }

  void loadView() override;
  void viewDidLoad() override;
  // Opens the photo browser at photo `index`.
  void openPhoto(int index);
  // A report row is 40 points high; a value too long for one line (a long car title) makes its
  // row taller by the lines it adds instead of being cut off.
  double reportRowHeight(int row);

  int numberOfSectionsInTableView(platform::TableView& t) override;
  int numberOfRowsInSection(platform::TableView& t, int section) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  platform::Json infoDict_ = platform::Json::object();
  SimpleReportModel simpleModel_;
  std::vector<std::string> nameArray_;
  std::vector<std::string> contentArray_;
  std::shared_ptr<platform::TableView> mainTableView_;
  // Measures the report rows off screen.
  std::shared_ptr<ReportInfoItemCell> sizingCell_;
};

}  // namespace app
