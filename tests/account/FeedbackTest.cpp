// The feedback page: what it sends, what it refuses, and one feedback at a time.
#include <gtest/gtest.h>

#include "account/AdivceFeedBackViewController.h"
#include "account/ChangePwdController.h"
#include "account/MoreViewController.h"
#include "core/PushLikePresentation.h"
#include "tests/account/AccountFixture.h"

namespace app::test {
namespace {

class FeedbackTest : public AccountTest {
 protected:
  // Each call makes a new page and presents it over the root page in its own navigation
  // controller. A test that opens several times therefore starts each time with no topic ticked
  // and an unedited box.
  std::shared_ptr<AdivceFeedBackViewController> open() {
    page_ = std::make_shared<AdivceFeedBackViewController>();
    presentAsPushAndPopAnimation(*rootPage(), platform::NavigationController::make(page_));
    advance(1);
    return page_;
  }
  void tick(std::size_t topic) { page_->selectIssueButtonClick(*page_->topicButton(topic)); }
  std::string sentContent() const {
    auto sent = lastRequestTo("Feedback.ashx");
    if (!sent) return "<none>";
    auto req = platform::convertStringToJson(field(*sent, "req")).value_or(nlohmann::json());
    return req.value("content", "<none>");
  }
  std::shared_ptr<AdivceFeedBackViewController> page_;
};

TEST_F(FeedbackTest, TheContentIsTheTickedTopicsInOrderThenTheText) {
  reply("Feedback.ashx", {{"result", "0"}});
  struct Case {
    // Topics are ticked in the order given but sent in the order of their buttons: ticking 3 and
    // then 2 sends the text of 2 first. The spaces belong to the topic texts and are not
    // separators, so topic 0 alone ends in a space while 2 and 3 run together.
    std::vector<std::size_t> topics;
    const char* text;
    const char* content;
  };
  for (const Case& c : std::vector<Case>{{{3, 2}, "", "价格不更新交付进度问题"},
                                         {{0}, "", "软件运行卡顿 "},
                                         {{4, 0}, "页面卡住了", "软件运行卡顿 竞价中问题 页面卡住了"},
                                         {{}, "只有文字", "只有文字"}}) {
    SCOPED_TRACE(c.content);
    open();
    for (auto t : c.topics) tick(t);
    // With no text the box is left untouched and keeps its placeholder, so these cases also show
    // that the placeholder does not get into the content.
    if (*c.text) {
      ASSERT_TRUE(driver_->type(*page_->inputTextView(), c.text));
    }
    page_->clickCommitButton();
    run();
    EXPECT_EQ(sentContent(), c.content);
    EXPECT_EQ(field(*lastRequestTo("Feedback.ashx"), "sessionid"), kAccountSession);
    advance(1);  // accepted: the page has gone back
  }
}

TEST_F(FeedbackTest, NothingToSayIsRefusedBeforeSending) {
  open();
  // The untouched box holds the placeholder as its text, and that must count as nothing written.
  page_->clickCommitButton();
  EXPECT_EQ(hudText(), "请选择或填写要反馈的问题");
  // Editing an empty box: still nothing to send.
  ASSERT_TRUE(page_->inputTextView()->becomeFirstResponder());
  // Starting to edit clears the placeholder, and leaving the box empty puts it back, as the last
  // line checks.
  EXPECT_EQ(page_->inputTextView()->text(), "");
  page_->clickCommitButton();
  EXPECT_EQ(hudText(), "请选择或填写要反馈的问题");
  EXPECT_EQ(requestsTo("Feedback.ashx"), 0u);
  page_->inputTextView()->resignFirstResponder();
  EXPECT_EQ(page_->inputTextView()->text(), AdivceFeedBackViewController::kPlaceholder);
}

TEST_F(FeedbackTest, TheTextStopsAtFiveHundredCharactersCountedInUtf16Units) {
  open();
  auto input = page_->inputTextView();
  ASSERT_TRUE(input->becomeFirstResponder());
  // Filling 499 units in one step leaves room for exactly one more: "b" makes 500 and "c" is
  // refused.
  ASSERT_TRUE(input->replaceRange({0, 0}, std::string(499, 'a')));
  EXPECT_TRUE(input->insertText("b"));
  EXPECT_FALSE(input->insertText("c"));
  EXPECT_EQ(hudText(), AdivceFeedBackViewController::kTooLongText);
  EXPECT_FALSE(input->insertText("\n")) << "a return at 500 adds nothing";
  EXPECT_FALSE(input->isFirstResponder()) << "and hides the keyboard";
  ASSERT_TRUE(input->becomeFirstResponder());
  // Deleting one letter goes back to 499, so the next insertion is let in.
  EXPECT_TRUE(input->deleteBackward());
  // A paste of an emoji at 499 units brings the text to 501: refused when sending.
  EXPECT_TRUE(input->insertText("😀"));
  page_->clickCommitButton();
  EXPECT_EQ(hudText(), AdivceFeedBackViewController::kTooLongText);
  EXPECT_EQ(requestsTo("Feedback.ashx"), 0u);
}

TEST_F(FeedbackTest, RepliesAndOneFeedbackAtATime) {
  open();
  tick(1);
  // The reply is held back for a second so that the second tap falls while the first request is
  // still open.
  client_->replyTo("Feedback.ashx", platform::ScriptedReply::withBody(nlohmann::json{{"result", "2"}}.dump()).after(1));
  page_->clickCommitButton();
  page_->clickCommitButton();
  advance(2);
  EXPECT_EQ(requestsTo("Feedback.ashx"), 1u) << "the second tap came while the first was on its way";
  EXPECT_EQ(hudText(), "提交失败，请检查您的网络！");
  EXPECT_TRUE(page_->topicButton(1)->isSelected()) << "the entries stay";

  client_->clearRules();
  // A reply cut off in the middle of its JSON gives a shorter text than a result other than "0".
  // That this request goes out at all shows that the earlier failure ended the wait.
  replyText("Feedback.ashx", "{\"result\":");
  page_->clickCommitButton();
  run();
  EXPECT_EQ(hudText(), "提交失败");

  client_->clearRules();
  reply("Feedback.ashx", {{"result", "0"}});
  page_->clickCommitButton();
  run();
  EXPECT_EQ(hudText(), "提交成功，感谢您的反馈。");
  // The accepted feedback closes the page after a moment, so the clock has to move before the root
  // page is free again.
  advance(1);
  EXPECT_EQ(rootPage()->presentedViewController(), nullptr);
}

TEST_F(FeedbackTest, Picture) {
  open();
  // Two of the topics are ticked so that the picture holds both states of the buttons.
  tick(0);
  tick(3);
  EXPECT_TRUE(picture("feedback"));
}

TEST_F(FeedbackTest, TheMorePageOpensFeedbackAndTheChangeOfPassword) {
  auto more = std::make_shared<MoreViewController>();
  auto nav = show(more);
  more->pushFeedBack();
  advance(1);
  // The page is presented inside a navigation controller of its own, so the test looks at the
  // presented controller first and then at its top page.
  auto shown = std::dynamic_pointer_cast<platform::NavigationController>(nav->presentedViewController());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(std::dynamic_pointer_cast<AdivceFeedBackViewController>(shown->topViewController()));
  std::dynamic_pointer_cast<BaseViewController>(shown->topViewController())->backButtonPressed();
  advance(1);
  // Feedback must be gone before the password page is opened. Otherwise the controller found below
  // could still be the earlier one.
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  more->changePwd();
  advance(1);
  shown = std::dynamic_pointer_cast<platform::NavigationController>(nav->presentedViewController());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(std::dynamic_pointer_cast<ChangePwdController>(shown->topViewController()));
}

}  // namespace
}  // namespace app::test
