// The emission query history: one row per queried trim or typed model text, at most 20. A row
// re-runs its query on the result page.
#pragma once

#include <string>

#include "lookups/LookupHistoryViewController.h"

namespace app {

class EmissionHistoryViewController : public LookupHistoryViewController {
 public:
  std::string className() const override { return "EmissionHistoryViewController"; }

  // The row's text: the typed model text, else the trim's name.
  static std::string carModelNameOf(const platform::Json& record);

 protected:
  std::string historyTable() const override;
  std::string cellIdentifier() const override;
  void registerCell(platform::TableView& table) override;
  double cellHeight() const override;
  std::string tipsText() const override { return "仅保留最近20条车型的查询记录"; }
  void fillCell(LookupHistoryCell& cell, const platform::Json& record) override;
  void openRecord(const platform::Json& record) override;
};

}  // namespace app
