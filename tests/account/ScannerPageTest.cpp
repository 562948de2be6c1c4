// The code scanner opened from the more page: one code per page, the link question, the car
// lookup and what each car state opens after its delay, coupons by code and the lottery share.
#include <gtest/gtest.h>

#include "account/KDMGetCarUniqueCodeAPI.h"
#include "account/MoreViewController.h"
#include "account/QRCodeAppleOwnViewController.h"
#include "account/ScanCarDetailViewController.h"
#include "auction/AuctionViewController.h"
#include "cardetail/ReportInfoItemCell.h"
#include "core/KDMWebViewController.h"
#include "core/PushLikePresentation.h"
#include "platform/ui/AlertView.h"
#include "tests/account/AccountFixture.h"
#include "ui/ThemedAlertView.h"

namespace app::test {
namespace {

// Plays the scan flow end to end with scripted replies for the back end and injected codes for the
// camera. A test either opens the scanner and injects a code or calls the more page's entry points
// directly, then checks the page presented over nav_, the overlay text, the alerts and the
// requests sent. Reply rules come before the action, run() follows it, and advance() steps through
// the delays and slides. Cases in one table share a single more page, so a page or alert left open
// would spill into the next case. The last two tests push the scanned car page themselves.
class ScannerPageTest : public AccountTest {
 protected:
  // The camera is switched on before any page exists; the test without a camera switches it off
  // again before opening the scanner.
  void SetUp() override {
    AccountTest::SetUp();
    services().scanner->setCameraAvailable(true);
    more_ = std::make_shared<MoreViewController>();
    nav_ = show(more_);
  }
  // Opens the scanner from the more page and waits until it reads codes.
  std::shared_ptr<QRCodeAppleOwnViewController> openScanner() {
    more_->pushScanQR();
    run();
    advance(1);
    // The cast gives null when another page, or none, came up, so callers check the result before
    // using it.
    return std::dynamic_pointer_cast<QRCodeAppleOwnViewController>(shownPage());
  }
  // Looks only at what is presented over nav_, never at nav_'s own stack, so the more page itself
  // is not reported. Null means that nothing is presented, or that it is not wrapped in a
  // navigation controller.
  std::shared_ptr<platform::ViewController> shownPage() const {
    auto shown = std::dynamic_pointer_cast<platform::NavigationController>(nav_->presentedViewController());
    return shown ? shown->topViewController() : nullptr;
  }
  // An empty string stands for no page, which lets a case table expect "" where nothing should
  // open.
  std::string shownClass() const {
    auto page = shownPage();
    return page ? page->className() : "";
  }
  void closeShown() {
    advance(1);  // a page still sliding in cannot be dismissed
    // With nothing presented this does no more than wait, so a case that opened no page may call
    // it too.
    if (auto shown = nav_->presentedViewController()) {
      dismissAsPushAndPopAnimation(*shown);
      run();
      // Lets the closing slide end, so the next case starts with nothing presented.
      advance(1);
    }
  }
  // The alert showing `message`, among whatever else the pages opened show.
  std::shared_ptr<ThemedAlertView> themedAlert(const std::string& message) const {
    for (auto& alert : driver_->findAll<ThemedAlertView>()) {
      // Both conditions count: an alert that has the text but is no longer visible is passed over.
      if (alert->isVisible() && alert->message() == message) return alert;
    }
    return nullptr;
  }
  // Clears every visible alert through its button 0, including those raised by the pages a case
  // opened.
  void dismissAlerts() {
    for (auto& alert : driver_->findAll<ThemedAlertView>()) {
      if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0);
    }
    run();
  }
  void tapThemed(const std::string& button) {
    // A failed ASSERT returns from this helper only, as gtest's fatal checks leave just the
    // current function; the calling test goes on.
    ASSERT_TRUE(driver_->tapText(button)) << button;
    run();
  }

  std::shared_ptr<MoreViewController> more_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(ScannerPageTest, ThePageReadsOneCodeAndClosesAfterHandingItOn) {
  // Status 9 ends in an alert and opens no page, so an empty presentation at the end shows that
  // the scanner closed and was not replaced by a car page.
  reply("Scanning.ashx", nlohmann::json{{"result", "0"}, {"data", {{"status", "9"}}}});
  auto scanner = openScanner();
  ASSERT_TRUE(scanner);
  EXPECT_EQ(scanner->title(), "扫一扫");
  EXPECT_TRUE(picture("scanner"));
  // Two codes in view: both reports are queued before the page hears the first.
  ASSERT_TRUE(services().scanner->injectCodes({"880000000901", "880000000502"}));
  // Still before run(), so two reports with three codes are waiting when the page first gets to
  // act.
  ASSERT_TRUE(services().scanner->injectCode("880000000101"));
  run();
  // One lookup, carrying the first code of the first report: neither its neighbour in the same
  // report nor the later report gets through.
  EXPECT_EQ(requestsTo("Scanning.ashx"), 1u);
  EXPECT_EQ(field(*lastRequestTo("Scanning.ashx"), "uniqueId"), "880000000901");
  EXPECT_EQ(field(*lastRequestTo("Scanning.ashx"), "sessionId"), kAccountSession);
  EXPECT_FALSE(services().scanner->isRunning());
  // The busy flag is down again after a readable code, whereas an empty report leaves it up while
  // the page closes.
  EXPECT_FALSE(scanner->isCoding());
  // The page is still up for a tenth of a second, then goes.
  advance(0.05);
  // 0.05 s falls inside the tenth of a second; the full second that follows covers the rest of it
  // and the slide out.
  EXPECT_EQ(shownClass(), "QRCodeAppleOwnViewController");
  advance(1);
  EXPECT_EQ(nav_->presentedViewController(), nullptr);
  // Nothing reads codes once the page is gone.
  EXPECT_FALSE(services().scanner->injectCode("880000000101"));
}

TEST_F(ScannerPageTest, WithoutACameraNothingIsReadAndNothingIsSaid) {
  // Undoes the fixture's setting and has to come before openScanner(), so that the page starts up
  // without a camera.
  services().scanner->setCameraAvailable(false);
  auto scanner = openScanner();
  ASSERT_TRUE(scanner);
  EXPECT_FALSE(scanner->hasCamera());
  EXPECT_FALSE(services().scanner->injectCode("880000000101"));
  EXPECT_EQ(hudText(), "");
  // The scan line still runs over the frame, two points a tick.
  const double start = scanner->scanBarConstraintOfTop();
  // Three ticks of 0.013 s plus 0.001 s so that the third one surely fires: 3 × 2 = 6 points. The
  // absolute value allows for either direction of travel.
  advance(0.013 * 3 + 0.001);
  EXPECT_DOUBLE_EQ(std::abs(scanner->scanBarConstraintOfTop() - start), 6);
}

TEST_F(ScannerPageTest, UnreadableCodesSayTheyAreUnrecognised) {
  // One text for each way to miss: an https address (the link question below is raised for http),
  // a 13-digit number where the car codes here have 12, a JSON object of another type, and JSON
  // that is no object.
  const std::vector<std::string> unreadable = {"https://www.example.com", "6901234567892", R"({"type":"1"})", "[1,2]"};
  for (const auto& text : unreadable) {
    SCOPED_TRACE(text);
    auto scanner = openScanner();
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(services().scanner->injectCode(text));
    run();
    EXPECT_EQ(hudText(), kScanUnrecognisedText);
    advance(1);
    // The page closes by itself after the notice, which also clears the way for the next
    // openScanner().
    EXPECT_EQ(nav_->presentedViewController(), nullptr);
  }
  // An empty report too; the page then stays busy as it closes.
  auto scanner = openScanner();
  ASSERT_TRUE(services().scanner->injectEmptyReport());
  run();
  EXPECT_EQ(hudText(), kScanUnrecognisedText);
  EXPECT_TRUE(scanner->isCoding());
  // The update check accounts for all requests made, so none of the unreadable texts was sent to
  // the back end.
  EXPECT_EQ(client_->requestCount(), requestsTo("update.json"));
}

TEST_F(ScannerPageTest, ALinkIsOfferedOnceAndOpenedOnlyWhenItIsAWholeAddress) {
  // The second text passes as a link despite its capitals, so the question is asked, but its
  // Chinese characters and space keep it from being opened even after 是. The third would open but
  // is declined.
  struct Case {
    const char* text;
    const char* button;
    bool opened;
  } cases[] = {
      {"http://www.example.com/car?id=1", "是", true},
      {"HTTP://WWW.EXAMPLE.COM/看车 现在", "是", false},
      {"http://www.example.com/car?id=1", "否", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.button);
    auto scanner = openScanner();
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(services().scanner->injectCode(c.text));
    run();
    // The same text dealt with again (a code read twice) raises no second question.
    scanner->dealerWithSaoyisaoResult(std::string(c.text));
    // Counts sheets of every kind, so a second question hidden under the first would show up as 2.
    ASSERT_EQ(platform::ButtonSheet::visibleSheets().size(), 1u);
    auto alert = platform::ButtonSheet::topVisible<platform::AlertView>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), std::string(kScanOpenLinkQuestion) + c.text);
    EXPECT_EQ(alert->tag(), kScanOpenLinkAlertTag);
    // Opened addresses add up over the cases, so only the growth since this point is compared.
    const auto before = platform::environment().openedURLs().size();
    // Button 0 is 否 and button 1 is 是.
    ASSERT_TRUE(alert->tapButtonAtIndex(std::string(c.button) == "是" ? 1 : 0));
    run();
    advance(1);
    // Once answered, the page no longer holds the alert, whichever button was tapped.
    EXPECT_FALSE(scanner->alertView());
    const auto urls = platform::environment().openedURLs();
    EXPECT_EQ(urls.size() - before, c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(urls.back(), c.text);
    }
    // The scanner closes after either answer, even when the address could not be opened.
    EXPECT_EQ(nav_->presentedViewController(), nullptr);
  }
}

TEST_F(ScannerPageTest, EachCarStateOpensItsPageAfterItsDelay) {
  // The delay also decides where the notice appears: an alert when it is 0, the overlay otherwise,
  // as for status 12. Status 5 comes twice because isGt48Hour changes its outcome: with "0" the
  // auction page opens, with "1" the dealer reads that another buyer has the car.
  struct Case {
    const char* status;
    const char* bid;
    const char* hours;
    double delay;
    const char* shownClass;  // "" none
    std::string notice;      // alert message or overlay text
  };
  const Case cases[] = {
      {"5", "1", "0", 0.3, "AuctionViewController", ""},
      {"3", "0", "0", 0.3, "AuctionViewController", ""},
      {"4", "1", "0", 0.3, "KDMWebViewController", ""},
      {"2", "0", "0", 0.3, "ScanCarDetailViewController", ""},
      {"12", "0", "0", 0.5, "", kScanCarCodeInvalidText},
      {"1", "0", "0", 0, "", "很抱歉，此车未检测\n请您耐心等待"},
      {"8", "0", "0", 0, "", "很遗憾，此拍品已流拍\n请您选择其他拍品"},
      {"7", "0", "0", 0, "", "此拍品等待成交，将被他人竞得\n请您选择其他拍品"},
      {"5", "1", "1", 0, "", "此拍品已成交，被他人竞得\n请您选择其他拍品"},
      {"9", "0", "0", 0, "", "此车已交易成功\n请您选择其他拍品"},
      {"10", "0", "0", 0, "", "此车交易已关闭\n请您选择其他拍品"},
      {"11", "0", "0", 0, "", "此拍品已下架\n请您选择其他拍品"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.status) + "/" + c.bid + "/" + c.hours);
    client_->clearRules();
    reply("Scanning.ashx", nlohmann::json{{"result", "0"},
                                          {"data",
                                           {{"status", c.status},
                                            {"hasBidRecord", c.bid},
                                            {"isGt48Hour", c.hours},
                                            {"auctionId", "P7001"},
                                            {"orderSerial", "DD88"}}}});
    // Goes straight to the lookup without a scanner page, so anything presented afterwards was
    // opened by the car state.
    more_->postCarUniqueIdToServer("880000000101");
    EXPECT_EQ(hudText(), "努力加载中...");
    run();
    if (c.delay > 0) {
      // Checks both sides of the delay: for 0.3 s nothing may be shown at 0.29 s, and the page
      // must be there at 0.31 s.
      advance(c.delay - 0.01);
      EXPECT_EQ(shownClass(), "");
      if (!c.notice.empty()) {
        EXPECT_NE(hudText(), c.notice);
      }
      advance(0.02);
    }
    run();
    EXPECT_EQ(shownClass(), c.shownClass);
    // The cast picks the checks that fit the page; for cases that open something else, or nothing,
    // the block is skipped.
    if (auto car = std::dynamic_pointer_cast<AuctionViewController>(shownPage())) {
      EXPECT_EQ(car->auctionId(), "P7001");
      // The same page class serves two states and is told apart by its type: 1 for status 5, 0 for
      // status 3.
      EXPECT_EQ(car->controllerType(), std::string(c.status) == "5" ? 1u : 0u);
    }
    if (auto web = std::dynamic_pointer_cast<KDMWebViewController>(shownPage())) {
      EXPECT_EQ(web->title(), kDeliveryProgressTitle);
      // The reply's orderSerial must arrive as the orderid of the address, here DD88.
      EXPECT_NE(web->url().find("Order/DeliverySchedule.aspx?orderid=DD88"), std::string::npos) << web->url();
    }
    if (!c.notice.empty()) {
      auto alert = themedAlert(c.notice);
      if (c.delay > 0) {
        // A delayed notice must come as overlay only, without an alert beside it.
        EXPECT_FALSE(alert);
        EXPECT_EQ(hudText(), c.notice);
      } else {
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->numberOfButtons(), 1);
        tapThemed("我知道了");
      }
    }
    closeShown();
    dismissAlerts();
    // Gives the overlay time to go, so that its text is not taken for the next case's.
    advance(5);
  }
}

TEST_F(ScannerPageTest, CarLookupFailuresSayWhatWentWrong) {
  // A refusal shows the app's fixed server error text and not the reply's message "x". A reply
  // that is no JSON counts as a network error, just like a failed connection.
  struct Case {
    const char* name;
    platform::ScriptedReply reply;
    std::string text;
  };
  const Case cases[] = {
      {"refused", platform::ScriptedReply::withBody(R"({"result":"3","message":"x"})"), kScanCarServerErrorText},
      {"unreachable", platform::ScriptedReply::failure(platform::HttpError::Kind::CannotConnect), kScanNetworkErrorText},
      {"no JSON", platform::ScriptedReply::withBody("<html>oops</html>"), kScanNetworkErrorText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client_->clearRules();
    client_->replyTo("Scanning.ashx", c.reply);
    more_->postCarUniqueIdToServer("880000000101");
    run();
    EXPECT_EQ(hudText(), c.text);
    // One second is longer than the longest delay of a car state, 0.5 s, so a page opened late
    // would be noticed.
    advance(1);
    EXPECT_EQ(shownClass(), "");
  }
  // A lookup cut off by the more page going away reaches nobody.
  client_->clearRules();
  more_->postCarUniqueIdToServer("880000000101");
  // Keeps the request alive for the check below, whatever the page does with its own pointer when
  // it disappears.
  auto pending = more_->getCarUniqueIdApi();
  more_->viewDidDisappear(false);
  EXPECT_TRUE(pending->isCanceled());
}

TEST_F(ScannerPageTest, CouponsByCode) {
  // Code -4 has the app's own alert, while for -1 the server's message goes to the overlay as it
  // is. A success with an empty list says nothing at all. The 300 in both texts comes from
  // total_money, not from the two coupons listed.
  struct Case {
    const char* name;
    nlohmann::json reply;
    std::string alert;     // "" none
    std::string overlay;   // after the alert's button, or at once without an alert
  };
  const Case cases[] = {
      {"taken before", {{"code", "-4"}, {"message", "您已参与过此活动"}}, kScanCouponTakenBeforeText, ""},
      {"refused", {{"code", "-1"}, {"message", "活动已结束"}}, "", "活动已结束"},
      {"nothing given", {{"code", "1"}, {"message", "ok"}, {"data", nlohmann::json::array()}}, "", ""},
      {"given",
       {{"code", "1"}, {"message", "ok"}, {"data", {{{"couponId", "1"}}, {{"couponId", "2"}}}}, {"total_money", 300}},
       "扫描成功，您可以领取300元的代金券！",
       "成功获得300元代金券！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client_->clearRules();
    reply("get_coupon", c.reply);
    more_->qrCodeResult("A1001", kScanTypeCoupon);
    run();
    EXPECT_EQ(field(*lastRequestTo("get_coupon"), "aid"), "A1001");
    if (!c.alert.empty()) {
      auto alert = themedAlert(c.alert);
      ASSERT_TRUE(alert);
      // Taps the alert's first button by whatever title it carries, so the table need not name it.
      tapThemed(alert->buttonAtIndex(0)->currentTitle());
    }
    advance(0.5);
    EXPECT_EQ(hudText(), c.overlay);
    // Needed between cases: "nothing given" expects an empty overlay right after "refused" has
    // filled it.
    advance(5);
  }
  // A second code while the first is being taken asks nothing more.
  client_->clearRules();
  // The cases above have already made requests, so only the difference counts. Both calls below
  // come before run(), while the first request is still unanswered.
  const auto before = requestsTo("get_coupon");
  more_->qrCodeResult("A1001", kScanTypeCoupon);
  more_->qrCodeResult("A1001", kScanTypeCoupon);
  run();
  EXPECT_EQ(requestsTo("get_coupon") - before, 1u);
}

TEST_F(ScannerPageTest, ALotteryCodeSharesTheWinAfterAsking) {
  // A share goes out only when the messaging app is installed and new enough, so both are set
  // before the codes are scanned.
  services().shareSdk->setInstalled(true);
  services().shareSdk->setApiSupported(true);
  reply("GetShareContent.ashx", nlohmann::json{{"result", 1}, {"title", "抽中大奖"}, {"content", "200元"}, {"link", "http://s/1"},
                                               {"orderId", "OD1001"}});
  // Declining comes first and must neither fetch the share content nor send anything; the message
  // checked after the loop therefore stems from the confirmed case.
  struct Case {
    const char* button;
    std::size_t requests;
    std::size_t sent;
  } cases[] = {{"取消", 0, 0}, {"确认", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const auto requests = requestsTo("GetShareContent.ashx");
    const auto sent = services().shareSdk->sentMessages().size();
    auto scanner = openScanner();
    ASSERT_TRUE(services().scanner->injectCode(R"({"type":"dorvantel","orderId":"OD1001"})"));
    run();
    ASSERT_TRUE(themedAlert(kScanLotteryQuestion));
    tapThemed(c.button);
    advance(0.2);
    // The share does not go out at once: 0.2 s after the tap nothing has been sent, and one second
    // later it has.
    EXPECT_EQ(services().shareSdk->sentMessages().size(), sent);
    advance(1);
    EXPECT_EQ(requestsTo("GetShareContent.ashx") - requests, c.requests);
    EXPECT_EQ(services().shareSdk->sentMessages().size() - sent, c.sent);
    EXPECT_EQ(nav_->presentedViewController(), nullptr);
  }
  // The title comes from the fetched share content, as the code holds only a type and an order
  // number.
  EXPECT_EQ(services().shareSdk->sentMessages().back().title, "抽中大奖");
  EXPECT_EQ(field(*lastRequestTo("GetShareContent.ashx"), "orderId"), "OD1001");
  // A share code without an order sends nothing.
  openScanner();
  ASSERT_TRUE(services().scanner->injectCode(R"({"type":"dorvantel"})"));
  run();
  // The question is asked even without an order; only confirming it brings up the failure text.
  tapThemed("确认");
  EXPECT_EQ(hudText(), kScanShareInfoFailedText);
}

TEST_F(ScannerPageTest, TheScannedCarPageShowsSevenRowsWhateverTheReplyLacks) {
  // Missing fields fall into two groups. Texts become empty, and a missing mileage drops its 公里 as
  // well, while owner and use still get a wording: no carOwner reads 公户 and no carUseType reads
  // 租赁公司非营运. The parking label keeps its prefix and sits outside the seven values.
  struct Case {
    const char* name;
    const char* data;
    std::vector<std::string> values;
    std::string parking;
  };
  const Case cases[] = {
      {"whole",
       R"({"auctionTitle":"大众 速腾 2013款","licenseNumber":"京A12345","mileage":52000,"carOwner":"0","carUseType":"1",
           "annualDetectionDate":"2027-06","registDate":"2013-05-01","parkingNumber":"B-12",
           "imgs":["http://127.0.0.1:8100/images/car-1-1.jpg","http://127.0.0.1:8100/images/car-1-2.jpg"]})",
       {"大众 速腾 2013款", "京A12345", "52000公里", "私户", "营运", "2027-06", "2013-05-01"},
       "车位号：B-12"},
      {"bare", R"({"imgs":[]})", {"", "", "", "公户", "租赁公司非营运", "", ""}, "车位号："},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = std::make_shared<ScanCarDetailViewController>();
    // The data is handed over before the push, so the page has it when its view is built.
    page->setInfoDict(nlohmann::json::parse(c.data));
    nav_->pushViewController(page, false);
    run();
    // Forces the table to build its cells now; the text search below needs them.
    page->mainTableView()->layoutIfNeeded();
    EXPECT_EQ(page->title(), "车辆信息");
    EXPECT_EQ(page->mainTableView()->numberOfRowsInSection(2), 7);
    EXPECT_EQ(page->contentArray(), c.values);
    EXPECT_TRUE(driver_->findByText(c.parking));
    if (std::string(c.name) == "whole") {
      EXPECT_TRUE(picture("scanned-car"));
      page->openPhoto(1);
      run();
      advance(1);
      auto browser = std::dynamic_pointer_cast<platform::NavigationController>(nav_->presentedViewController());
      ASSERT_TRUE(browser);
      EXPECT_EQ(browser->topViewController()->className(), "KDMImageBrowserViewController");
      EXPECT_TRUE(picture("scanned-car-photo"));
      // The browser has to be gone before the check below, which expects nothing presented.
      nav_->dismissViewControllerAnimated(false);
      run();
    }
    // Index 5 is beyond the two photos of the whole reply and beyond the empty list of the bare
    // one.
    page->openPhoto(5);  // past the photos: nothing
    run();
    EXPECT_FALSE(nav_->presentedViewController());
    nav_->popViewControllerAnimated(false);
    run();
  }
}

// A car title too long for one line makes its row taller, so the whole title shows; the other
// rows keep their 40 points.
TEST_F(ScannerPageTest, ALongCarTitleMakesItsRowTallerInsteadOfBeingCut) {
  // The narrow screen makes the title wrap; it is set before the page is created, so the layout is
  // computed for 320 points.
  platform::environment().setScreen({320, 480, 2});
  auto page = std::make_shared<ScanCarDetailViewController>();
  page->setInfoDict({{"auctionTitle", "丰田凯美瑞 2013款 2.5G 豪华导航版 一手车 全程4S店保养"}, {"licenseNumber", "京Q00201"}});
  nav_->pushViewController(page, false);
  run();
  auto table = page->mainTableView();
  table->layoutIfNeeded();
  EXPECT_GT(page->heightForRowAtIndexPath(*table, platform::IndexPath::forRow(0, 2)),
            ScanCarDetailViewController::kReportRowHeight);
  // Rows 1 to 6 cover a filled value, the licence number, as well as rows whose fields are
  // missing.
  for (int row = 1; row < 7; ++row) {
    EXPECT_EQ(page->heightForRowAtIndexPath(*table, platform::IndexPath::forRow(row, 2)),
              ScanCarDetailViewController::kReportRowHeight)
        << row;
  }
  auto title = std::dynamic_pointer_cast<ReportInfoItemCell>(table->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 2)));
  ASSERT_TRUE(title);
  // The height alone proves little: the label's lower edge must also lie inside the cell, or the
  // last line of the title would be cut.
  EXPECT_LE(title->contentLabel()->frame().maxY(), title->bounds().height());
}

}  // namespace
}  // namespace app::test
