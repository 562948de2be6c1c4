// The dealer's evaluation record ("评价记录"): a summary of the tips and of the good and bad
// ratings given, then one row per month with the managers rated that month, grouped by kind.
// The first page of 20 months is shown; a pull-down asks for it again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/EvaluationHistoryListModel.h"
#include "account/KDMEvaluationsAPI.h"
#include "core/BaseViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class EvaluationHistoryTableViewCell;

class EvaluationHistoryViewController : public BaseViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate {
 public:
  static constexpr int64_t kPageSize = 20;

  ~EvaluationHistoryViewController() override;
  std::string className() const override { return "EvaluationHistoryViewController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;

  void requestDataList();
  // The summary for the totals shown.
  static std::string summaryText(const std::optional<std::string>& totalMoney, const std::optional<std::string>& goodCount,
                                 const std::optional<std::string>& badCount);
  void configHistoryCell(EvaluationHistoryTableViewCell& cell, const EvaluationHistoryListModel& model, bool first) const;

  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
  std::shared_ptr<platform::Label> topLabel() const { return topLabel_; }
  const std::vector<std::shared_ptr<EvaluationHistoryListModel>>& dataArr() const { return dataArr_; }
  const std::shared_ptr<KDMEvaluationsAPI>& api() const { return api_; }

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

 private:
  void configTopCell();
  void endLoading();

  std::shared_ptr<KDMEvaluationsAPI> api_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::TableViewCell> topCell_;
  std::shared_ptr<platform::Label> topLabel_;
  std::shared_ptr<EvaluationHistoryTableViewCell> measuringCell_;
  std::vector<std::shared_ptr<EvaluationHistoryListModel>> dataArr_;
  std::optional<std::string> totalMoney_, goodCount_, badCount_;
};

}  // namespace app
