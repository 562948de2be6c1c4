// A deposit record row: time, category, "<amount>元" and the detail ("暂无" when there is none),
// the detail wrapping over as many lines as it needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "money/KDMDepositRecordModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class DepositRecordListCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "DepositRecordListCell";
  // The detail wraps at the screen width less this.
  static constexpr double kDetailWidthInset = 88;

  DepositRecordListCell();
  std::string className() const override { return "DepositRecordListCell"; }

  void fillDepositeRecordGridsCellWithDepositeModel(const KDMDepositRecordModel& model);
  // The category text of a movement: the kind's name (a top-up named by its channel), then the
  // deposit's purpose for payment types 9 (selling) and 11 (bidding).
  static std::string getGuaFoundBillType(int64_t guaFundBillType, int64_t rechargeType, int64_t paymentType);
  // The height the filled content needs.
  double fittingHeight() const;
  void layoutSubviews() override;

  const std::shared_ptr<platform::Label>& useTimeLable() const { return useTimeLable_; }
  const std::shared_ptr<platform::Label>& categoryLable() const { return categoryLable_; }
  const std::shared_ptr<platform::Label>& moneyLable() const { return moneyLable_; }
  const std::shared_ptr<platform::Label>& useDetailLable() const { return useDetailLable_; }

 private:
  std::shared_ptr<platform::Label> useTimeLable_;
  std::shared_ptr<platform::Label> categoryLable_;
  std::shared_ptr<platform::Label> moneyLable_;
  std::shared_ptr<platform::Label> detailTitleLable_;
  std::shared_ptr<platform::Label> useDetailLable_;
};

}  // namespace app
