// The window's mouse wheel is a finger at both ends of a list: past either end it pulls the content
// on as a finger would, half the wheel's travel and never more than a third of the list's height,
// and lets go when the wheel pauses, so the list answers as it does for a drag: at the end of 拍到的车,
// where 显示更多 shows, a pull loads the next page, at the end of the last page the list springs
// back, and at the top a pull past the header's 60 points says 松开后刷新 and reloads when the wheel
// stops. Over the valuation's 上牌时间 wheel a notch turns the column under the pointer one row. On
// the simulated clock, with the replies scripted.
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
#include "ui/LumoRefreshControl.h"
#include "ui/ScrollViewRefresh.h"
#include "tests/valuation/ValuationFixture.h"
#include "valuation/CarValuationController.h"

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

  // The line of the list's refresh header, and its state.
  std::string headerLine() { return refreshControl(*list_->tableView())->wheelContainerView()->stateLabel()->text(); }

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

  // Notches past the end pull the list half their travel on, past the pull that loads (as a
  // finger's drag does); when the wheel pauses it lets go.
  reply(kBoughtPath, boughtPage(8021, 19));  // the last page
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(wheel.turnNotches(pointer, 0, 1));
    advance(0.1);  // within the pause that lets go
  }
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
  EXPECT_NEAR(table->contentOffset().y - end, platform::ScrollWheel::kNotch, 0.5);
  advance(1);
  EXPECT_FALSE(table->isDragging());
  EXPECT_NEAR(table->contentOffset().y, table->maximumContentOffset().y, 0.5);
  EXPECT_EQ(boughtRequests(), 2u);
}

// At the top the wheel pulls the list down: three notches (60 points of pull) are not past the
// header, a fourth is and says 松开后刷新; when the wheel stops the list reloads (正在刷新...) from
// the first page.
TEST_F(WindowWheelTest, NotchesAtTheTopPullTheListDownAndAPauseReloadsIt) {
  auto table = list_->tableView();
  ASSERT_TRUE(table);
  const platform::Rect shown = table->convertRectToView(table->bounds(), nullptr);
  const platform::Point pointer{shown.midX(), shown.midY()};
  platform::ScrollWheel wheel(windowPtr());
  const double top = table->contentOffset().y;
  ASSERT_EQ(top, table->minimumContentOffset().y);
  advance(1);  // the list settles after its first page
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(wheel.turnNotches(pointer, 0, -1));
    advance(0.1);
  }
  EXPECT_TRUE(table->isDragging());
  EXPECT_NEAR(top - table->contentOffset().y, 1.5 * platform::ScrollWheel::kNotch, 0.5);
  EXPECT_NE(headerLine(), "松开后刷新");
  EXPECT_TRUE(wheel.turnNotches(pointer, 0, -1));
  EXPECT_EQ(headerLine(), "松开后刷新");
  EXPECT_EQ(boughtRequests(), 1u);
  advance(platform::ScrollWheel::kRelease + 0.01);
  EXPECT_FALSE(table->isDragging());
  EXPECT_EQ(headerLine(), "正在刷新...");
  EXPECT_EQ(boughtRequests(), 2u);
  advance(2);
  EXPECT_NEAR(table->contentOffset().y, top, 0.5);
}

// However long the wheel turns past an end, the list moves at most a third of its height past it,
// at the top and at the end alike, and springs back when the wheel stops.
TEST_F(WindowWheelTest, ALongWheelPastAnEndPullsAThirdOfTheListAtMost) {
  auto table = list_->tableView();
  ASSERT_TRUE(table);
  const platform::Rect shown = table->convertRectToView(table->bounds(), nullptr);
  const platform::Point pointer{shown.midX(), shown.midY()};
  platform::ScrollWheel wheel(windowPtr());
  const double limit = table->bounds().height() / 3;
  reply(kBoughtPath, boughtPage(8021, 19));  // the last page
  struct Case {
    const char* name;
    double notch;  // +1 towards the end
  };
  for (const Case& c : {Case{"top", -1}, Case{"end", 1}}) {
    SCOPED_TRACE(c.name);
    // To that end first, the list at rest there (at the end, once the last page has come).
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 200 && wheel.turnNotches(pointer, 0, c.notch) && !table->isDragging(); ++i) advance(0.05);
      advance(3);
    }
    const double end = table->contentOffset().y;
    ASSERT_EQ(end, c.notch < 0 ? table->minimumContentOffset().y : table->maximumContentOffset().y);
    for (int i = 0; i < 60; ++i) {
      EXPECT_TRUE(wheel.turnNotches(pointer, 0, c.notch));
      advance(0.05);
    }
    EXPECT_TRUE(table->isDragging());
    EXPECT_NEAR(std::abs(table->contentOffset().y - end), limit, 0.5);
    advance(3);
    EXPECT_FALSE(table->isDragging());
  }
}

class WindowWheelMonthTest : public ValuationTest {};

// Over the valuation's 上牌时间 wheel a notch turns the column under the pointer one row, the page
// hearing the pick (the month column follows the year); turns of a touchpad add up to a row.
TEST_F(WindowWheelMonthTest, ANotchTurnsTheColumnUnderThePointerOneRow) {
  http().replyTo("GetCarCount", platform::ScriptedReply::withBody(R"({"code":"1","data":{"attention_cnt":1,"bought_cnt":"1"}})"));
  auto form = show(std::make_shared<CarValuationController>());
  ASSERT_TRUE(form->mainTableView()->tapRowAtIndexPath(platform::IndexPath::forRow(2, 0)));
  advance(1);
  auto& picker = *form->pickerView();
  ASSERT_TRUE(picker.window());
  platform::ScrollWheel wheel(windowPtr());
  auto over = [&](int component) {
    const auto column = picker.columnOfComponent(component);
    return picker.convertPointToView({column->x + column->width / 2, picker.bounds().midY()}, nullptr);
  };
  ASSERT_EQ(picker.selectedRowInComponent(0), 0);
  EXPECT_TRUE(wheel.turnNotches(over(0), 0, 1));
  EXPECT_EQ(picker.selectedRowInComponent(0), 1);
  EXPECT_EQ(form->selectYear(), form->currentYear() - 1);
  EXPECT_EQ(picker.numberOfRowsInComponent(1), 12);  // a whole year of months
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(wheel.turnNotches(over(1), 0, 1));
  EXPECT_EQ(picker.selectedRowInComponent(1), 3);
  EXPECT_EQ(picker.selectedRowInComponent(0), 1);
  EXPECT_TRUE(wheel.turnNotches(over(1), 0, -1));
  EXPECT_EQ(picker.selectedRowInComponent(1), 2);
  // A touchpad's small turns: a row once they add up to a notch; none past the first row.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(wheel.turn(over(1), 0, -platform::ScrollWheel::kNotch / 4));
  EXPECT_EQ(picker.selectedRowInComponent(1), 2);
  EXPECT_TRUE(wheel.turn(over(1), 0, -platform::ScrollWheel::kNotch / 4));
  EXPECT_EQ(picker.selectedRowInComponent(1), 1);
  EXPECT_TRUE(wheel.turnNotches(over(1), 0, -5));
  EXPECT_EQ(picker.selectedRowInComponent(1), 0);
}

}  // namespace
}  // namespace app::test
