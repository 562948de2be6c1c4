// The tender confirmation sheet: the price the check passed, what the dealer would pay in all and
// the two fees in it, with cancel and confirm. Presented over the car page (which stays visible
// beneath); the sheet itself only reports the taps, the page dismisses it. It reports one tap
// only: the first on either button disarms both.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace app {

class TenderAlertViewController : public BaseViewController {
 public:
  static constexpr char kLayoutName[] = "TenderAlertViewController";
  TenderAlertViewController();
  std::string className() const override { return "TenderAlertViewController"; }
  static void registerLayout();

  const std::string& myTenderPrice() const { return myTenderPrice_; }
  void setMyTenderPrice(std::string price) { myTenderPrice_ = std::move(price); }
  const std::string& totalFee() const { return totalFee_; }  // ten-thousand yuan
  void setTotalFee(std::string fee) { totalFee_ = std::move(fee); }
  const std::string& tradeFee() const { return tradeFee_; }  // whole yuan
  void setTradeFee(std::string fee) { tradeFee_ = std::move(fee); }
  const std::string& serviceFee() const { return serviceFee_; }  // whole yuan
  void setServiceFee(std::string fee) { serviceFee_ = std::move(fee); }
  void setCancelButtonClicked(std::function<void()> block) { cancelButtonClicked_ = std::move(block); }
  void setConfirmButtonClicked(std::function<void()> block) { confirmButtonClicked_ = std::move(block); }

  std::shared_ptr<platform::View> bgView() const { return outlet<platform::View>("bgView"); }
  std::shared_ptr<platform::Label> myTenderPriceLabel() const { return outlet<platform::Label>("myTenderPriceLabel"); }
  std::shared_ptr<platform::Label> heshouPriceLabel() const { return outlet<platform::Label>("heshouPriceLabel"); }
  std::shared_ptr<platform::Label> feeLabel() const { return outlet<platform::Label>("feeLabel"); }
  std::shared_ptr<platform::Button> confirmButton() const { return outlet<platform::Button>("confirmButton"); }
  std::shared_ptr<platform::Button> cancelButton() const { return outlet<platform::Button>("cancelButton"); }

  void viewDidLoad() override;
  // "您的投标金额：<price>万元", the price in orange.
  void setMyTenderPriceWithPrice(const std::string& price);
  // "当前合手价：<price>万元".
  void setHeshouPriceWithPrice(const std::string& price);
  // "包含交易佣金<trade>元，交付服务费<service>元。"
  void setTradeFeeWithFee(const std::string& tradeFee, const std::string& serviceFee);
  void confirmClick(platform::Control& sender);
  void cancelClick(platform::Control& sender);
  static platform::Image buttonImageFromColor(platform::Color color, platform::Rect frame);

 private:
  // Runs the tapped button's action with both buttons disarmed first.
  void answer(std::function<void()> action);

  std::string myTenderPrice_;
  std::string totalFee_;
  std::string tradeFee_;
  std::string serviceFee_;
  std::function<void()> cancelButtonClicked_;
  std::function<void()> confirmButtonClicked_;
};

}  // namespace app
