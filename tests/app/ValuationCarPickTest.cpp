// The valuation form's two picking buttons in the wired app: each opens the dealer's followed or
// bought cars in picking mode, and the car tapped there comes back to the form as a valuation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "core/session/UserManager.h"
#include "mycars/MyCarViewController.h"
#include "platform/ui/NavigationController.h"
#include "tests/app/SignedInShellTest.h"
#include "valuation/CarValuationController.h"
#include "valuation/CarValuationResultController.h"

namespace app::test {
namespace {

using nlohmann::json;

// One page of a my-cars list holding a single car with the fields the valuation reads.
std::string pickableCarsPage(int first) {
  // The result page is checked against these values, so changing one here means changing its
  // expectation below. The year has two digits, and the title starts with a bracketed city that
  // the valuation's model text must not carry.
  json car = {{"auctionId", std::to_string(first)},
              {"auctionTitle", "[上海] 丰田 卡罗拉 2015款"},
              {"year", "15"},
              {"licenseMonth", "6"},
              {"kilometers", "3.2"},
              {"cityName", "上海"},
              {"cityId", "310100"},
              {"province", "上海"},
              {"carTypeId", "T-2015"},
              {"carTypeName", "卡罗拉 2015款 1.6L"},
              {"buyPrice", "8.80"},
              {"startPrice", "8.00"}};
  json data = {{"items", json::array({car})}, {"splitPoint", std::to_string(first)}, {"currentPage", 0},
               {"index", 0}, {"ticks", "2026-12-12 20:00:00"}};
  return json{{"result", "0"}, {"data", data}}.dump();
}

class ValuationCarPickTest : public SignedInShellTest {
 protected:
};

TEST_F(ValuationCarPickTest, EachPickingButtonOpensItsListAndThePickedCarIsValued) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing. The form is
    // passed in since each case builds its own.
    std::shared_ptr<platform::Button> (*button)(const CarValuationController&);
    const char* listPath;
    int64_t type;
  };
  const Case cases[] = {
      {"followed", [](const CarValuationController& f) { return f.attentionButton(); }, "MyAttention.ashx", 0},
      {"bought", [](const CarValuationController& f) { return f.boughtCarButton(); }, "MyCarBuy.ashx", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's reply, so the bought list cannot be fed by the rule set for the
    // followed one.
    client_->clearRules();
    client_->replyTo(c.listPath, platform::ScriptedReply::withBody(pickableCarsPage(7001)));
    auto form = std::make_shared<CarValuationController>();
    auto nav = platform::NavigationController::make(form);
    window_->setRootViewController(nav);
    run();
    ASSERT_TRUE(driver_->tap(*c.button(*form)));
    run();
    advance(1);
    // The form is the root, so two pages mean the tap pushed exactly one.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto list = std::dynamic_pointer_cast<MyCarViewController>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->type(), c.type);
    // Row 0 is opened next, so the case must stop here if the reply gave no car.
    ASSERT_EQ(list->dataArr().size(), 1u);
    list->openRow(0);
    run();
    advance(1);
    auto result = std::dynamic_pointer_cast<CarValuationResultController>(nav->topViewController());
    ASSERT_TRUE(result);
    // The title without its leading "[上海] ", not the carTypeName, which would end in 1.6L.
    EXPECT_EQ(result->carModelMessageSrtring, "丰田 卡罗拉 2015款");
    EXPECT_EQ(result->cartrimid, "T-2015");
    EXPECT_EQ(result->cityid, "310100");
    EXPECT_EQ(result->cityname, "上海");
    EXPECT_EQ(result->mileage, "3");  // 3.2 (10,000 km) falls in the 3-6 band
    // Integer division keeps only the century: with a current year of 2026, 2026 / 100 * 100 + 15
    // gives 2015, hence "2015-6-1". The month is not padded and the day is the first.
    EXPECT_EQ(result->buycardate, std::to_string(form->currentYear() / 100 * 100 + 15) + "-6-1");
    // Takes this case's pages out of the window before the next case installs its own form.
    window_->setRootViewController(nullptr);
    run();
  }
}

}  // namespace
}  // namespace app::test
