// The violation query history: one row per plate, at most 20, the plate first recorded most
// recently on top. A row re-runs its query on the results page.
#pragma once

#include <memory>
#include <string>

#include "lookups/LookupHistoryViewController.h"
#include "lookups/SearchIllegalModel.h"

namespace app {

class SearchIllegalHistoryViewController : public LookupHistoryViewController {
 public:
  std::string className() const override { return "SearchIllegalHistoryViewController"; }

  // The date of a stored "createDate" as the row shows it: "yyyy/MM/dd" in the device's zone.
  static std::string dateText(const std::optional<std::string>& createDate);

 protected:
  std::string historyTable() const override;
  std::string cellIdentifier() const override;
  void registerCell(platform::TableView& table) override;
  double cellHeight() const override;
  std::string tipsText() const override { return "仅保留最近20条车辆的查询记录"; }
  void fillCell(LookupHistoryCell& cell, const platform::Json& record) override;
  void openRecord(const platform::Json& record) override;

 private:
  // The model of an old row while its city's rules are fetched.
  std::shared_ptr<SearchIllegalModel> opening_;
};

}  // namespace app
