// What a buyer must know about a car sold without centralised payment: how to pay, the car's
// demands, the transfer, delivery, deadline, documents and the listing number.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

// A table row of seven captions and seven values, filled by a single call that takes one argument
// per value. The argument order, the value accessors and the slots of the value array all follow
// the same sequence.
class ImportantTipCellWithNonCentralizedPayment : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "ImportantTipCellWithNonCentralizedPayment";
  // Fixed and static: a table can ask before a cell exists, and longer texts do not make the row
  // taller.
  static double cellHeight() { return 193; }
  ImportantTipCellWithNonCentralizedPayment();
  std::string className() const override { return "ImportantTipCellWithNonCentralizedPayment"; }

  // Six of the seven arguments are strings, so two swapped ones still compile and land in each
  // other's labels.
  void setPayTypeSelectWithType(const std::string& payType, const std::string& carDemand, unsigned relocation,
                                const std::string& deliveryType, const std::string& expectTransferExpired,
                                const std::string& documentProvided, const std::string& publishNum);

  std::shared_ptr<platform::Label> payTypeSelectLabel() const { return values_[0]; }
  std::shared_ptr<platform::Label> carDemandLabel() const { return values_[1]; }
  std::shared_ptr<platform::Label> relocationLabel() const { return values_[2]; }
  std::shared_ptr<platform::Label> deliveryTypeLabel() const { return values_[3]; }
  std::shared_ptr<platform::Label> expectTransferExpiredLabel() const { return values_[4]; }
  std::shared_ptr<platform::Label> documentProvidedLabel() const { return values_[5]; }
  std::shared_ptr<platform::Label> publishNumLabel() const { return values_[6]; }
  void layoutSubviews() override;

 private:
  // Captions have no accessor; only the values can be reached from outside.
  std::shared_ptr<platform::Label> names_[7];
  std::shared_ptr<platform::Label> values_[7];
};

}  // namespace app
