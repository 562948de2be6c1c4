// The deposit usage records: the movements in the server's order, twenty a page, pull down to
// reload and pull up for the next page after the last reply's cursor. One request object serves
// every page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "money/DepositRecordListCell.h"
#include "money/KDMDepositUsedRecordAPI.h"
#include "platform/ui/TableView.h"

namespace app {

class DepositRecordController : public BaseViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "DepositRecordController";
  static constexpr char kCellIdentifier[] = "DepositRecordGridsCellDef";
  static constexpr int kPageSize = 20;

  DepositRecordController();
  ~DepositRecordController() override;
  std::string className() const override { return "DepositRecordController"; }
  static void registerLayout();

  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;

  // Ignored while a page request started here runs.
  void startRequestWithIsRefresh(bool isRefresh);
  void startRequestNewData();
  void requestNextPageData();
  void endLoading();
  double getCellHeight(const DepositRecordListCell& cell) const;
  // Cancels the request object and makes a new one for page "1" after the current cursor.
  void resetDepositApi();

  std::shared_ptr<platform::TableView> mainTableView() const { return mainTableView_.lock(); }
  const std::shared_ptr<KDMDepositUsedRecordAPI>& api() const { return api_; }
  const std::vector<std::shared_ptr<KDMDepositRecordModel>>& depositeRecordArray() const {
    return depositeRecordArray_;
  }
  const std::string& splitPoint() const { return splitPoint_; }
  int64_t currentPage() const { return currentPage_; }
  bool isRequesting() const { return isRequesting_; }

  // TableViewDataSource / TableViewDelegate
  int numberOfSectionsInTableView(platform::TableView& table) override;
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  void startApi(std::function<void(const std::shared_ptr<KDMDepositUsedRecordResponse>&)> onReply,
                std::function<void()> onFailure);
  std::shared_ptr<DepositRecordListCell> filledCell(platform::TableView& table, platform::IndexPath path);

  std::weak_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::View> footView_;
  std::shared_ptr<KDMDepositUsedRecordAPI> api_;
  std::vector<std::shared_ptr<KDMDepositRecordModel>> depositeRecordArray_;
  std::string splitPoint_;
  int64_t currentPage_ = 0;
  bool isRequesting_ = false;
  bool isPullDown_ = false;
  std::shared_ptr<DepositRecordListCell> measuringCell_;
};

}  // namespace app
