// A row of the customer-manager list: the manager's picture, name, city and telephone, a line on
// this month's rating, and a button that folds the row open onto the four ratings (tip, good,
// bad, change). While a change request is pending the same button withdraws it instead.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "account/KDMCustomerManagerModel.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class CustomerManagerTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kFoldTitle[] = "评价";
  static constexpr char kWithdrawTitle[] = "撤销换人";
  static constexpr char kOpenText[] = "每月只能评价1次，建议月末评，无评价默认好评";

  CustomerManagerTableViewCell();
  std::string className() const override { return "CustomerManagerTableViewCell"; }

  // Shows the record folded.
  void configCell(std::shared_ptr<KDMCustomerManagerModel> model);
  // Folded open onto the ratings, or folded to the record's rating state.
  void evaluatingStatus(bool open);
  // The line a folded row shows for `state`, naming the manager; whether the fold button shows;
  // and its title.
  static std::string reminderText(int64_t state, const std::string& fullName);
  static bool showsFoldButton(int64_t state) { return !(state == 0 || state == 1 || state == 2 || state == 3 || state == 5); }

  void evaluateManagerButtonClicked();
  void callManager();

  const std::shared_ptr<KDMCustomerManagerModel>& model() const { return model_; }
  bool isSelectedRow() const { return isSelected_; }

  void setEvaluateManager(std::function<void(bool)> f) { evaluateManager_ = std::move(f); }
  void setGiveMoney(std::function<void()> f) { giveMoney_ = std::move(f); }
  void setGoodPraise(std::function<void()> f) { goodPraise_ = std::move(f); }
  void setBadPraise(std::function<void()> f) { badPraise_ = std::move(f); }
  void setChangeManager(std::function<void()> f) { changeManager_ = std::move(f); }
  void setNotChangeManager(std::function<void()> f) { notChangeManager_ = std::move(f); }

  std::shared_ptr<platform::ImageView> headImageView() const { return head_; }
  std::shared_ptr<platform::Label> nameLabel() const { return name_; }
  std::shared_ptr<platform::Label> cityLabel() const { return city_; }
  std::shared_ptr<platform::Button> telphoneButton() const { return telephone_; }
  std::shared_ptr<platform::Label> topReminderLabel() const { return reminder_; }
  std::shared_ptr<platform::Button> evaluatManager() const { return fold_; }
  std::shared_ptr<platform::View> bottomButtonView() const { return bottom_; }
  std::shared_ptr<platform::ImageView> evaluateArrow() const { return arrow_; }
  std::shared_ptr<platform::Button> giveMoneyButton() const { return give_; }
  std::shared_ptr<platform::Button> goodPraiseButton() const { return good_; }
  std::shared_ptr<platform::Button> badPraiseButton() const { return bad_; }
  std::shared_ptr<platform::Button> changeManagerButton() const { return change_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::Button> ratingButton(const char* title, void (CustomerManagerTableViewCell::*tap)());
  void giveMoney() { if (giveMoney_) giveMoney_(); }
  void goodPraise() { if (goodPraise_) goodPraise_(); }
  void badPraise() { if (badPraise_) badPraise_(); }
  void changeManager() { if (changeManager_) changeManager_(); }

  std::shared_ptr<KDMCustomerManagerModel> model_;
  bool isSelected_ = false;
  std::shared_ptr<platform::ImageView> head_, arrow_;
  std::shared_ptr<platform::Label> name_, city_, reminder_;
  std::shared_ptr<platform::Button> telephone_, fold_, give_, good_, bad_, change_;
  std::shared_ptr<platform::View> bottom_;
  std::function<void(bool)> evaluateManager_;
  std::function<void()> giveMoney_, goodPraise_, badPraise_, changeManager_, notChangeManager_;
};

}  // namespace app
