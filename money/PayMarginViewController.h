// The top-up amount page: up to four of the amounts the server offers as buttons, the chosen one
// in fen handed to the payment driver, and the outcome as a short status text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseViewController.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"

namespace app {

class PayMarginViewController : public BaseViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
 public:
  static constexpr char kLayoutName[] = "PayMarginViewController";
  // The amount buttons' row in the layout: the space before the first button and between two.
  static constexpr double kButtonLeading = 15;
  static constexpr double kButtonInterval = 10;
  static constexpr int kMaxButtonsInRow = 4;
  // Shown while the host could not yet say whether a payment went through; the deposit page
  // shows the host's balance.
  // Shown for an offered amount beyond any top-up.
  static constexpr char kAmountTooLargeText[] = "充值金额超出范围";
  static constexpr char kUnconfirmedText[] = "正在确认充值结果，请稍后查看保证金";

  explicit PayMarginViewController(std::vector<std::string> moneyOptions);
  std::string className() const override { return "PayMarginViewController"; }
  static void registerLayout();

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void clickMoneyButton(const platform::Button& sender);
  void clickConfirmButton();

  const std::vector<std::string>& options() const { return options_; }
  int64_t payAmount() const { return payAmount_; }
  const std::vector<std::shared_ptr<platform::Button>>& moneyButtons() const { return moneyButtons_; }
  std::shared_ptr<platform::Button> confirmButton() const { return confirmButton_.lock(); }
  std::shared_ptr<platform::TableView> tableView() const { return tableView_.lock(); }
  // The width every amount button gets for `optionCount` options on a screen `screenWidth` wide.
  static double buttonWidth(std::size_t optionCount, double screenWidth);
  const std::function<void()>& successHandler() const { return successHandler_; }
  void setSuccessHandler(std::function<void()> handler) { successHandler_ = std::move(handler); }

  // TableViewDataSource / TableViewDelegate
  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;

 private:
  void configMoneyButtons();

  std::vector<std::string> options_;
  int64_t payAmount_ = 0;
  std::vector<std::shared_ptr<platform::Button>> moneyButtons_;
  std::weak_ptr<platform::Button> confirmButton_;
  std::weak_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::TableViewCell> cell_;
  std::weak_ptr<platform::ImageView> backgroundLineImageView_;
  std::function<void()> successHandler_;
};

}  // namespace app
