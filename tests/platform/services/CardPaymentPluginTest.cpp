#include <optional>
#include <string>
#include <vector>

#include "tests/platform/services/ServicesFixture.h"

namespace app::test {
using namespace ::platform;
namespace {

using PaymentPlugin = ServicesTest;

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
    sim_->advance(60);
    EXPECT_EQ(answers.words.size(), 1u);
  }
  EXPECT_EQ(services_.paymentPlugin->callTexts().front(),
            R"(payment.startPay("201807311200001", "01"))");
}

TEST_F(PaymentPlugin, ScriptedSilenceNeverAnswersThatStartOnly) {
  Answers first, second;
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
  EXPECT_NO_FATAL_FAILURE(sim_->runUntilIdle());
}

}  // namespace
}  // namespace app::test
