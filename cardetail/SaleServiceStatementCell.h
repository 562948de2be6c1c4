// One titled row of the sale-service statement: a title and exactly one kind of content.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cardetail/MeasuredCell.h"
#include "platform/ui/Label.h"

namespace app {

class SaleServiceStatementCell : public MeasuredCell {
 public:
  static constexpr char kLayoutName[] = "SaleServiceStatementCell";
  SaleServiceStatementCell();
  std::string className() const override { return "SaleServiceStatementCell"; }

  void setTitle(const std::string& title);
  void setContent(const std::string& content);
  // Relocation kind 0, 1 or 2 and transfer type 0, 1 or 2, as the car detail keeps them.
  void setTransferTypeLabelWith(unsigned relocation, const std::string& vendorCityName,
                                const std::string& plateFirstWord, unsigned transferType,
                                const std::string& carPlaceCity);
  void setAddressLabelWithAddressString(const std::string& address, bool isAgentTransfer,
                                        const std::string& vendorCityName, unsigned transferType,
                                        const std::string& plateStrFirstWord);
  void setTransferIntroduceLabelWithIsVuvizo(bool isVuvizo, bool agentTransfer);
  void setSpecialItemWithArray(const std::vector<std::string>& items);
  void setPublishNumWith(const std::string& publishNum);

  // The transfer requirement of a car (the statement's wording).
  static std::string transferRequirement(unsigned relocation, const std::string& vendorCityName,
                                         const std::string& plateFirstWord, unsigned transferType,
                                         const std::string& carPlaceCity, const std::string& eitherWording);

  std::shared_ptr<platform::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<platform::Label> contentLabel() const { return contentLabel_; }
  double compressedFittingHeight() const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Label> contentLabel_;
};

}  // namespace app
