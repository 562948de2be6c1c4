// The grid form of a record row (time, category, amount, balance after, detail). The records
// page registers it and then the list form under the same identifier, so it is never shown.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "money/DepositRecordGridView.h"
#include "money/KDMDepositRecordModel.h"
#include "platform/ui/TableView.h"

namespace app {

class DepositRecordGridsCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "DepositRecordGridsCell";
  DepositRecordGridsCell();
  std::string className() const override { return "DepositRecordGridsCell"; }

  // The balance shown is the record's own; the second argument is not read.
  void fillDepositeRecordGridsCellWithDepositeModel(const KDMDepositRecordModel& model,
                                                    const std::optional<std::string>& currActiveBalance);
  // The grid form's category table, which ends at kind 15.
  static std::string categoryText(int64_t guaFundBillType, int64_t rechargeType, int64_t paymentType);
  void layoutSubviews() override;

  const std::shared_ptr<DepositRecordGridView>& timeGrid() const { return grids_[0]; }
  const std::shared_ptr<DepositRecordGridView>& categoryGrid() const { return grids_[1]; }
  const std::shared_ptr<DepositRecordGridView>& moneyGrid() const { return grids_[2]; }
  const std::shared_ptr<platform::Label>& ableUseMoneyLable() const { return ableUseMoneyLable_; }
  const std::shared_ptr<platform::Label>& detailLable() const { return detailLable_; }

 private:
  std::shared_ptr<DepositRecordGridView> grids_[3];
  std::shared_ptr<platform::Label> ableUseMoneyLable_;
  std::shared_ptr<platform::Label> detailLable_;
};

}  // namespace app
