// The feedback page: the signed-in dealer ticks any of six preset topics and may add a text of at
// most 500 characters; both go to the server as one content text.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "account/KDMPostUserFeedBackAPI.h"
#include "core/BaseViewController.h"
#include "platform/ui/Control.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

namespace app {

class AdivceFeedBackViewController : public BaseViewController,
                                     public platform::TextViewDelegate,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
 public:
  static constexpr std::size_t kTextLimit = 500;  // UTF-16 units
  static constexpr char kPlaceholder[] = "您可以在此写下您的详情意见，谢谢！";
  static constexpr char kTooLongText[] = "文字超过限制，您最多可输入500个字。";
  // The topics in the order they enter the content; four end in a space.
  static constexpr std::array<const char*, 6> kTopics = {"软件运行卡顿 ", "查违章问题 ", "价格不更新",
                                                         "交付进度问题", "竞价中问题 ",   "查排放问题 "};

  std::string className() const override { return "AdivceFeedBackViewController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void selectIssueButtonClick(platform::Button& button);
  void clickCommitButton();
  // A topic is ticked, or the text view holds something of the dealer's.
  bool testSendButtonIsEnable() const;
  // The ticked topics in table order, then the written text.
  std::string content() const;
  void hidenKeyboard();

  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
  bool textViewShouldBeginEditing(platform::TextView& view) override;
  void textViewDidBeginEditing(platform::TextView& view) override;
  void textViewDidEndEditing(platform::TextView& view) override;
  bool shouldChangeTextInRange(platform::TextView& view, platform::TextRange range,
                               const std::string& replacement) override;

  std::shared_ptr<platform::Button> topicButton(std::size_t index) const { return topics_.at(index).lock(); }
  std::shared_ptr<platform::TextView> inputTextView() const { return input_.lock(); }
  std::shared_ptr<platform::View> inputBoxView() const { return inputBox_.lock(); }
  std::shared_ptr<platform::Button> sendButton() const { return send_.lock(); }
  std::shared_ptr<platform::TableView> mainTableView() const { return table_.lock(); }
  const std::shared_ptr<KDMPostUserFeedBackAPI>& api() const { return api_; }

 private:
  // The feedback was taken: back now while the page is in front, else once it is in front again,
  // so a page opened over it meanwhile is not taken away with it.
  void leaveOnceInFront();
  bool showsPlaceholder() const;
  void setInputHeight(double height);

  std::shared_ptr<KDMPostUserFeedBackAPI> api_;
  bool leavesWhenInFront_ = false;
  std::shared_ptr<platform::TableViewCell> selectCell_, inputBoxCell_;
  std::weak_ptr<platform::TableView> table_;
  std::array<std::weak_ptr<platform::Button>, 6> topics_;
  std::weak_ptr<platform::TextView> input_;
  std::weak_ptr<platform::View> inputBox_;
  std::weak_ptr<platform::Button> send_;
};

}  // namespace app
