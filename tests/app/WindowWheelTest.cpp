// The window's mouse wheel at the end of a list pulls it on past its end as a finger would, 40
// points a notch, and lets go when the wheel pauses, so the list's load-more answers as it does for
// a drag: at the end of 拍到的车, where 显示更多 shows, a notch more loads the next page; at the end
// of the last page the list springs back. On the simulated clock, with the bought list's replies
// scripted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/session/UserManager.h"
#include "mycars/MyCarViewController.h"
#include "mycars/MyCarsPages.h"
#include "platform/shell/ScrollWheel.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

using nlohmann::json;

constexpr char kBoughtPath[] = "MyCarBuy.ashx";

// A page of bought cars from `first` on.
std::string boughtPage(int first, int count) {
  json cars = json::array();
  for (int id = first; id < first + count; ++id) {
    cars.push_back({{"auctionId", std::to_string(id)},
                    {"auctionTitle", "别克君威 2012款 2.0L 精英版"},
                    {"buyPrice", "12.35"},
                    {"orderSerial", "DD" + std::to_string(id)}});
  }
  return json{{"result", "0"},
              {"data", {{"items", cars}, {"splitPoint", std::to_string(first + count - 1)}, {"currentPage", 0}}}}
      .dump();
}

class WindowWheelTest : public PageTestBase {
 protected:
  void SetUp() override {
    PageTestBase::SetUp();
    registerMyCarsPages();
    auto user = std::make_shared<KDMUser>();
    user->sessionId = "S-1";
    user->vendorId = "2001";
    UserManager::sharedInstance().setUser(user);
    reply(kBoughtPath, boughtPage(8001, 20));
    list_ = std::make_shared<MyCarViewController>();
    list_->setType(2);
    present(platform::NavigationController::make(list_));
    runUntilIdle();
  }

  std::size_t boughtRequests() {
    std::size_t n = 0;
    for (const auto& r : http().requests()) n += r.absoluteUrl.find(kBoughtPath) != std::string::npos;
    return n;
  }
  bool showsMore() {
    for (const auto& v : driver().findAllByText("显示更多")) {
      if (std::dynamic_pointer_cast<platform::Button>(v) && platform::TestDriver::isVisible(*v) &&
          !platform::TestDriver::shownRect(*v).isEmpty()) {
        return true;
      }
    }
    return false;
  }

  std::shared_ptr<MyCarViewController> list_;
};

TEST_F(WindowWheelTest, NotchesAtTheEndOfAListPullItOnAndTheNextPageLoads) {
  auto table = list_->tableView();
  ASSERT_TRUE(table);
  ASSERT_EQ(boughtRequests(), 1u);
  const platform::Rect shown = table->convertRectToView(table->bounds(), nullptr);
  const platform::Point pointer{shown.midX(), shown.midY()};
  platform::ScrollWheel wheel(windowPtr());
  // Down the list notch by notch until it stands at its end, where 显示更多 shows below the last car.
  auto toTheEnd = [&] {
    for (int i = 0; i < 200 && table->contentOffset().y < table->maximumContentOffset().y; ++i) {
      ASSERT_TRUE(wheel.turnNotches(pointer, 0, 1));
      advance(0.05);
    }
    advance(1);
    ASSERT_EQ(table->contentOffset().y, table->maximumContentOffset().y);
  };
  ASSERT_NO_FATAL_FAILURE(toTheEnd());
  double end = table->contentOffset().y;
  EXPECT_TRUE(showsMore());
  EXPECT_EQ(boughtRequests(), 1u);

  // One more notch pulls the list 40 points on, past the pull that loads (as a finger's drag does);
  // when the wheel pauses it lets go.
  reply(kBoughtPath, boughtPage(8021, 19));  // the last page
  EXPECT_TRUE(wheel.turnNotches(pointer, 0, 1));
  EXPECT_NEAR(table->contentOffset().y - end, platform::ScrollWheel::kNotch, 0.5);
  EXPECT_TRUE(table->isDragging());
  advance(1);
  EXPECT_FALSE(table->isDragging());
  EXPECT_EQ(boughtRequests(), 2u);
  EXPECT_EQ(list_->dataArr().size(), 39u);

  // At the end of the last page notches that follow each other within the pause pull on together,
  // and the list springs back once the wheel stops; nothing more loads.
  ASSERT_NO_FATAL_FAILURE(toTheEnd());
  end = table->contentOffset().y;
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(wheel.turnNotches(pointer, 0, 1));
    advance(0.1);  // within the pause that lets go
  }
  EXPECT_TRUE(table->isDragging());
  EXPECT_NEAR(table->contentOffset().y - end, 2 * platform::ScrollWheel::kNotch, 0.5);
  advance(1);
  EXPECT_FALSE(table->isDragging());
  EXPECT_NEAR(table->contentOffset().y, table->maximumContentOffset().y, 0.5);
  EXPECT_EQ(boughtRequests(), 2u);
}

}  // namespace
}  // namespace app::test
