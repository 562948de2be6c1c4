/*
 * Checks that a started card payment is answered at most once, on the main thread and after
 * startPay has returned. The first tests use the process-wide plugin, whose answers are scripted
 * beforehand on services_.paymentPlugin. The later ones show a CardPaymentSheetPlugin's sheet on
 * the window, tap its button and play the card network by calling the stored `done` functions.
 * Answers arrive while sim_ runs, so a test runs or advances it before looking at the recorded
 * words.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/CardPaymentSheetPlugin.h"
#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/services/ServicesFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

using PaymentPlugin = ServicesTest;

// Collects the words one callback receives. The callback captures `this`, so the object must stay
// in place and outlive any answer still pending.
struct Answers {
  std::vector<std::string> words;
  CardPaymentCallback callback() {
    return [this](const std::string& word) {
      EXPECT_TRUE(isMainThread());
      words.push_back(word);
    };
  }
};

TEST_F(PaymentPlugin, AnswersOnceWithTheScriptedWordAfterStartPayReturns) {
  for (const std::string word : {"success", "fail", "cancel"}) {
    SCOPED_TRACE(word);
    Answers answers;
    services_.paymentPlugin->scriptAnswer(word);
    cardPaymentPlugin().startPay("201807311200001", "01", {}, answers.callback());
    EXPECT_TRUE(answers.words.empty()) << "answered from inside startPay";

    sim_->runUntilIdle();
    EXPECT_EQ(answers.words, std::vector<std::string>{word});
    // Moves the clock on after the answer, so that a second one set for later would show up in the
    // count.
    sim_->advance(60);
    EXPECT_EQ(answers.words.size(), 1u);
  }
  // The log spans all three rounds, and front() is the first round's call. Only the two strings
  // appear in its text, not the controller or the callback.
  EXPECT_EQ(services_.paymentPlugin->callTexts().front(),
            R"(payment.startPay("201807311200001", "01"))");
}

TEST_F(PaymentPlugin, ScriptedSilenceNeverAnswersThatStartOnly) {
  Answers first, second;
  // Scripted outcomes are used up in the order queued: the first start takes the silence, the
  // second takes "success". A silence that lasted would leave second.words empty.
  services_.paymentPlugin->scriptNoAnswer();
  services_.paymentPlugin->scriptAnswer("success");

  cardPaymentPlugin().startPay("tn-1", "00", {}, first.callback());
  sim_->advance(3600);
  EXPECT_TRUE(first.words.empty());

  cardPaymentPlugin().startPay("tn-2", "00", {}, second.callback());
  sim_->runUntilIdle();
  EXPECT_TRUE(first.words.empty());
  EXPECT_EQ(second.words, std::vector<std::string>{"success"});
}

TEST_F(PaymentPlugin, UnscriptedStartIsCancelledNeverPaid) {
  Answers answers;
  cardPaymentPlugin().startPay("", "01", {}, answers.callback());
  sim_->runUntilIdle();
  EXPECT_EQ(answers.words, std::vector<std::string>{"cancel"});
}

TEST_F(PaymentPlugin, StartWithoutCallbackIsHarmless) {
  services_.paymentPlugin->scriptAnswer("success");
  cardPaymentPlugin().startPay("tn", "01", {}, nullptr);
  // The scripted answer comes due here with nobody to take it, so this is the step that would
  // fail.
  EXPECT_NO_FATAL_FAILURE(sim_->runUntilIdle());
}

// The sheet as a person meets it, with a card network the test answers by hand.
class PaymentSheet : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    present(page_);
  }
  // Looks only at the window's direct subviews; each comparison adds 0 or 1.
  std::size_t sheetsOnWindow() {
    std::size_t n = 0;
    for (auto& view : window().subviews()) n += view->className() == "CardPaymentSheet";
    return n;
  }
  // A title can match views that are not buttons; the cast skips those and the first real button
  // is tapped. False also means that no such button was found, which is how a test shows that the
  // sheet can no longer be paid on.
  bool tapSheetButton(const std::string& title) {
    for (auto& view : driver().findAllByText(title))
      if (auto button = std::dynamic_pointer_cast<Button>(view)) return driver().tap(*button);
    return false;
  }

  std::shared_ptr<ViewController> page_ = std::make_shared<ViewController>();
  std::vector<std::function<void(bool)>> networkAnswers_;
  std::vector<std::string> networkOrders_;
  // The network handler only stores the order and its `done` function, so a payment stays open
  // until the test calls that function with true for paid or false for refused. The plugin is
  // declared after both vectors, so they exist before it and are destroyed after it.
  CardPaymentSheetPlugin plugin_{[this](const std::string& tn, std::function<void(bool)> done) {
    networkOrders_.push_back(tn);
    networkAnswers_.push_back(std::move(done));
  }};
};

// Closed from outside: off the window at once, and one answer: "cancel" when nothing was sent,
// else the card network's word when it comes.
TEST_F(PaymentSheet, DismissedItLeavesTheWindowAtOnceAndStillAnswersOnce) {
  struct Case {
    const char* name;
    bool payFirst;
    bool paid;
    const char* word;
  } cases[] = {
      {"nothing sent", false, false, "cancel"},
      {"payment paid after", true, true, "success"},
      {"payment refused after", true, false, "fail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is shared by the three cases; clearing the list makes size() and front() below
    // refer to this case's payment.
    networkAnswers_.clear();
    Answers answers;
    plugin_.startPay("tn-1", "01", page_, answers.callback());
    sim_->runUntilIdle();
    ASSERT_EQ(sheetsOnWindow(), 1u);
    if (c.payFirst) {
      ASSERT_TRUE(tapSheetButton("确认付款"));
      ASSERT_EQ(networkAnswers_.size(), 1u);
    }
    plugin_.dismissPay();
    EXPECT_EQ(sheetsOnWindow(), 0u);
    EXPECT_FALSE(tapSheetButton("确认付款")) << "nothing left to pay on";
    sim_->runUntilIdle();
    if (c.payFirst) {
      // Once a payment is sent, dismissal alone must not answer "cancel", since the network may
      // still report it as paid.
      EXPECT_TRUE(answers.words.empty()) << "the payment sent has not ended yet";
      networkAnswers_.front()(c.paid);
      sim_->runUntilIdle();
    }
    EXPECT_EQ(answers.words, std::vector<std::string>{c.word});
    // Dismissing again with no sheet left must not produce a second answer.
    plugin_.dismissPay();
    sim_->advance(5);
    EXPECT_EQ(answers.words.size(), 1u);
  }
}

TEST_F(PaymentSheet, ASheetClosedBeforeItShowsNeverShowsAndANewStartClosesTheOldOne) {
  Answers early;
  plugin_.startPay("tn-1", "01", page_, early.callback());
  // The scheduler has not run since startPay, so the sheet is dismissed before it has been shown,
  // yet the caller still gets its "cancel".
  plugin_.dismissPay();
  sim_->runUntilIdle();
  EXPECT_EQ(sheetsOnWindow(), 0u);
  EXPECT_EQ(early.words, std::vector<std::string>{"cancel"});

  Answers first, second;
  plugin_.startPay("tn-2", "01", page_, first.callback());
  sim_->runUntilIdle();
  // Starting tn-3 while the sheet for tn-2 is open closes that sheet and answers its caller
  // "cancel", leaving one sheet.
  plugin_.startPay("tn-3", "01", page_, second.callback());
  sim_->runUntilIdle();
  EXPECT_EQ(sheetsOnWindow(), 1u);
  EXPECT_EQ(first.words, std::vector<std::string>{"cancel"});
  ASSERT_TRUE(tapSheetButton("确认付款"));
  // tn-2 was never confirmed, so the network saw tn-3 alone.
  EXPECT_EQ(networkOrders_, std::vector<std::string>{"tn-3"});
  networkAnswers_.back()(true);
  sim_->runUntilIdle();
  EXPECT_EQ(second.words, std::vector<std::string>{"success"});
  EXPECT_EQ(sheetsOnWindow(), 0u);
}

}  // namespace
}  // namespace app::test
