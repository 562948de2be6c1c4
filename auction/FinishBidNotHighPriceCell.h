// State 10: the dealer is not the highest; the page composes the two price lines.
#pragma once

#include <memory>
#include <string>

#include "auction/FinishBidBaseCell.h"
#include "platform/ui/Label.h"

namespace app {

// Adds three labels to the base cell: a description and two price lines. The price lines arrive as
// attributed strings, so their colours and fonts are the caller's choice, while the status texts
// arrive plain. The two groups are filled by separate calls. clearStatus is overridden, so
// clearing through a base reference also runs this class's version.
class FinishBidNotHighPriceCell : public FinishBidBaseCell {
 public:
  static constexpr char kLayoutName[] = "FinishBidNotHighPriceCell";
  FinishBidNotHighPriceCell();
  std::string className() const override { return kLayoutName; }
  void setStatusImageNamed(const std::string& imageName, const std::string& statusText, const std::string& description);
  void setHighPriceDetail(const platform::AttributedString& highPriceDetail,
                          const platform::AttributedString& myPriceDetail);
  void clearStatus() override;
  std::shared_ptr<platform::Label> descriptionLabel() const { return descriptionLabel_; }
  std::shared_ptr<platform::Label> highPriceLabel() const { return highPriceLabel_; }
  std::shared_ptr<platform::Label> myPriceLabel() const { return myPriceLabel_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Label> descriptionLabel_;
  std::shared_ptr<platform::Label> highPriceLabel_;
  std::shared_ptr<platform::Label> myPriceLabel_;
};

}  // namespace app
