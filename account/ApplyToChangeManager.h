// The page on which the dealer writes why another customer manager is wanted. It sends nothing
// itself: a reason of 5 to 140 characters (UTF-16 units) is handed back with the row it was
// opened for, and the page closes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

namespace app {

class ApplyToChangeManager : public BaseViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public platform::TextViewDelegate {
 public:
  static constexpr std::size_t kLeastReason = 5;   // UTF-16 units
  static constexpr std::size_t kMostReason = 140;  // UTF-16 units
  static constexpr char kPlaceholder[] = "请填写您申请更换客户经理的原因（5-140字）";

  std::string className() const override { return "ApplyToChangeManager"; }
  void loadView() override;
  void viewDidLoad() override;

  int64_t index() const { return index_; }
  void setIndex(int64_t index) { index_ = index; }
  // Given the reason and the row on submit.
  void setChangeManagerReason(std::function<void(const std::string&, int64_t)> f) { changeManagerReason_ = std::move(f); }

  void applyForChangingManager();

  std::shared_ptr<platform::TableView> tableView() const { return tableView_; }
  std::shared_ptr<platform::TextView> changeManagerreasonTextView() const { return textView_; }
  std::shared_ptr<platform::Label> remainingWordsLabel() const { return remaining_; }
  std::shared_ptr<platform::Label> reminderLabel() const { return reminder_; }
  std::shared_ptr<platform::Button> bottonButton() const { return button_; }
  // The submit button shows its active look (orange) rather than the grey one.
  bool submitLooksActive() const { return active_; }

  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  void scrollViewDidScroll(platform::ScrollView& s) override;
  void touchesBegan(const platform::Touch& touch) override;

  void textViewDidBeginEditing(platform::TextView& v) override;
  void textViewDidEndEditing(platform::TextView& v) override;
  bool shouldChangeTextInRange(platform::TextView& v, platform::TextRange range, const std::string& replacement) override;
  void textViewDidChange(platform::TextView& v) override;

 private:
  void endEditing();
  // The button's look and the counter for the text now in the view.
  void showLengthOf(const std::string& text);

  int64_t index_ = -1;
  bool active_ = false;
  std::function<void(const std::string&, int64_t)> changeManagerReason_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::TableViewCell> cell_;
  std::shared_ptr<platform::TextView> textView_;
  std::shared_ptr<platform::Label> remaining_, reminder_;
  std::shared_ptr<platform::Button> button_;
};

}  // namespace app
