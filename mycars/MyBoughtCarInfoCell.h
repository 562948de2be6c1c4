// The order row of a bought car on the car page: the state of the deal with its time, the money of
// the order, a payment tip and the buttons to the lottery and to dispute handling. Four rows make
// one family: the Common pair for an order without an amount agreed in arbitration, the
// Arbitration pair for one with it; in each pair a Simple row before payment and a Complete row
// (adding the voucher, the lottery prize and the paid total) after it. This class is what the four
// share.
//
// Figures arrive as the server's texts: the car price and the payable total in ten-thousand yuan,
// shown here in whole yuan; fees, voucher, prize and arbitration amount in yuan and the paid total
// in ten-thousand yuan, shown as received. A missing figure shows as "0".
//
// Every fill sets every part it concerns, so a reused row shows nothing of an earlier order: a
// lottery already drawn keeps its button usable (the dealer reopens the result), and the tip is
// empty whenever a button stands where it would show.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class MyBoughtCarInfoCell : public platform::TableViewCell {
 public:
  using Figure = std::optional<std::string>;
  static double cellHeight() { return 270; }

  std::string className() const override { return className_; }

  // Status mark image (by name), status text, "成交时间：%@" and the colour of the line.
  void setStatusImageWithName(const std::string& imageName, const std::string& title, const Figure& dealTime,
                              platform::Color lineColor);
  void hideArbitration(bool hidden);
  // The lottery button, the dispute button (shown and usable only with `dispute`), their places and
  // the payment tip. Lottery status 1 may draw ("点击抽奖"), 2 has drawn ("中奖%@元"), anything else
  // has no lottery.
  void setLotteryAreaContentWithProductType(const Figure& productType, const Figure& carSourceType,
                                            const Figure& isTradeServiceFee, unsigned lotteryStatus,
                                            const Figure& lotteryAmount, bool dispute);
  // The same without a say about the dispute button (see each pair).
  virtual void setLotteryAreaContentWithProductType(const Figure& productType, const Figure& carSourceType,
                                                    const Figure& isTradeServiceFee, unsigned lotteryStatus,
                                                    const Figure& lotteryAmount) = 0;

  void setLotteryButtonClicked(std::function<void()> block) { lotteryButtonClicked_ = std::move(block); }
  void setDisputeButtonClicked(std::function<void()> block) { disputeButtonClicked_ = std::move(block); }
  void clickLotteryButton();
  void clickDisputeButton();

  // Ten-thousand yuan as whole yuan: the exact product by 10000 with its decimals cut ("0.012" is
  // 120); a text that is not a number counts as 0.
  static std::string wholeYuanFromTenThousands(const Figure& tenThousands);
  // "提示：" with the payee note ("车款支付给卖家", unless a centre car or a car source type above 0)
  // and the commission note ("佣金从您的保证金中扣除", when the commission is charged and the car
  // source type is 0 or less or it is a centre car), joined by an ASCII comma; empty when neither
  // applies.
  static std::string paymentTip(const Figure& productType, const Figure& carSourceType,
                                const Figure& isTradeServiceFee);
  // The lottery button's background pictures for a screen this many points wide.
  static std::pair<std::string, std::string> lotteryImageNames(double screenWidth);

  const std::shared_ptr<platform::ImageView>& statusImageView() const { return statusImageView_; }
  const std::shared_ptr<platform::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<platform::Label>& arbitramentLabel() const { return arbitramentLabel_; }
  const std::shared_ptr<platform::Label>& dealTimeLabel() const { return dealTimeLabel_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }
  const std::shared_ptr<platform::Label>& carPriceLabel() const { return carPriceLabel_; }
  const std::shared_ptr<platform::Label>& tradeFeeLabel() const { return tradeFeeLabel_; }
  const std::shared_ptr<platform::Label>& serviceFeeLabel() const { return serviceFeeLabel_; }
  const std::shared_ptr<platform::Label>& totalPriceLabel() const { return totalPriceLabel_; }
  const std::shared_ptr<platform::Label>& descriptionLabel() const { return descriptionLabel_; }
  const std::shared_ptr<platform::Button>& disputeButton() const { return disputeButton_; }
  const std::shared_ptr<platform::Button>& lotteryButton() const { return lotteryButton_; }

  void layoutSubviews() override;

 protected:
  MyBoughtCarInfoCell(std::string className, bool arbitration, bool complete);

  // A figure as received, "0" when missing.
  static std::string shown(const Figure& figure);
  // The car price, trade commission, delivery fee and payable total, as every row shows them.
  void setCommonFigures(const Figure& totalPrice, const Figure& carPrice, const Figure& tradeServiceFee,
                        const Figure& serviceDeliveryFee);
  // Lottery button and tip; `disputeShown` is whether the dispute button stands beside it.
  void fillLottery(const Figure& productType, const Figure& carSourceType, const Figure& isTradeServiceFee,
                   unsigned lotteryStatus, const Figure& lotteryAmount, bool disputeShown);
  void showDispute(bool dispute);
  // Places the two buttons once the lottery area is filled.
  virtual void placeButtons(bool lotteryShown, bool dispute) = 0;
  // Where the buttons' vertical positions come from: centres for the Common pair, tops for the
  // Arbitration pair.
  virtual void layoutButtons(double width) = 0;
  static constexpr double kButtonWidth = 100;
  static constexpr double kButtonHeight = 36;

  // Only in the rows that show them: the arbitration amount (Arbitration pair), the voucher, the
  // prize and the paid total (Complete rows).
  std::shared_ptr<platform::Label> arbitramentPriceLabel_;
  std::shared_ptr<platform::Label> voucherFeeLabel_;
  std::shared_ptr<platform::Label> lotteryFeeLabel_;
  std::shared_ptr<platform::Label> actualPayPriceLabel_;

 private:
  std::string className_;
  bool arbitration_;
  std::shared_ptr<platform::ImageView> statusImageView_;
  std::shared_ptr<platform::Label> statusLabel_;
  std::shared_ptr<platform::Label> arbitramentLabel_;
  std::shared_ptr<platform::Label> dealTimeLabel_;
  std::shared_ptr<platform::View> lineView_;
  std::shared_ptr<platform::Label> carPriceLabel_;
  std::shared_ptr<platform::Label> tradeFeeLabel_;
  std::shared_ptr<platform::Label> serviceFeeLabel_;
  std::shared_ptr<platform::Label> totalPriceLabel_;
  std::shared_ptr<platform::Label> descriptionLabel_;
  std::shared_ptr<platform::Button> disputeButton_;
  std::shared_ptr<platform::Button> lotteryButton_;
  // Caption and value of each figure, from the top.
  std::vector<std::pair<std::shared_ptr<platform::Label>, std::shared_ptr<platform::Label>>> figureRows_;
  std::function<void()> lotteryButtonClicked_;
  std::function<void()> disputeButtonClicked_;
};

}  // namespace app
