// The tips of a car with centralised payment. The car page keeps one as a measuring cell and
// shows it in no row; its setters mirror the statement rows with wordings of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cardetail/MeasuredCell.h"
#include "platform/ui/Label.h"

namespace app {

class ImportantTipCellWithCentralizedPayment : public MeasuredCell {
 public:
  static constexpr char kLayoutName[] = "ImportantTipCellWithCentralizedPayment";
  ImportantTipCellWithCentralizedPayment();
  std::string className() const override { return "ImportantTipCellWithCentralizedPayment"; }

  void setTransferTypeLabelWith(unsigned relocation, const std::string& vendorCityName,
                                const std::string& plateFirstWord, unsigned transferType,
                                const std::string& carPlaceCity);
  void setAddressLabelWithAddressString(const std::string& address, bool isAgentTransfer,
                                        const std::string& vendorCityName, unsigned transferType,
                                        const std::string& plateStrFirstWord);
  void setTransferIntroduceLabelWithIsVuvizo(bool isVuvizo, bool agentTransfer);
  void setSpecialItemWithArray(const std::vector<std::string>& items);
  void setDeliveryAddressWith(const std::string& address);

  std::shared_ptr<platform::Label> transferTypeLabel() const { return labels_[0]; }
  std::shared_ptr<platform::Label> transferIntroduceLabel() const { return labels_[1]; }
  std::shared_ptr<platform::Label> addressLabel() const { return labels_[2]; }
  std::shared_ptr<platform::Label> specialItemLabel() const { return labels_[3]; }
  std::shared_ptr<platform::Label> deliveryAddressLabel() const { return labels_[4]; }
  double compressedFittingHeight() const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> labels_[5];
};

}  // namespace app
