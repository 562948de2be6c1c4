// The notice list: loading (empty, refused, failed and retried), the read report before a notice
// opens, the unread count lowered once, text and web notices, and the notice rows and text page.
#include <gtest/gtest.h>

#include "account/NoticeDetailController.h"
#include "account/NoticeListController.h"
#include "account/ShortNoticeListCell.h"
#include "core/KDMWebViewController.h"
#include "discovery/LocationManager.h"
#include "tests/account/AccountFixture.h"
#include "ui/NoInfoView.h"

namespace app::test {
namespace {

using platform::IndexPath;
// Both replies and request lookups go by these paths, so a test can answer the list and the read
// report separately.
constexpr char kListPath[] = "GetPushNotificationList.ashx";
constexpr char kReadPath[] = "PushNotificationLongIsRead.ashx";

// The rows differ on purpose in how the server spells a value. Ids come as the number 31 or as
// strings, the read mark as "0", 0, "1" or missing, and the type as "1", 2 or "2". Row 0 is a text
// notice, row 1 a web notice with an address, row 2 is already read and has no title, and row 3
// has neither address nor read mark. Tests pick rows by index, so the order matters.
nlohmann::json notices() {
  return {{"result", "0"},
          {"data",
           {{"list",
             {{{"id", 31}, {"messageTitle", "您关注的车辆今天14:00开拍"}, {"messageContent", "内容"}, {"sendTime", "2026-12-12 09:30"},
               {"isRead", "0"}, {"messageType", "1"}},
              {{"id", "32"}, {"messageTitle", "交易服务费五折"}, {"sendTime", "2026-12-10 10:00"}, {"isRead", 0},
               {"messageType", 2}, {"redirectURI", "http://127.0.0.1:8100/m/Notice/32.html"}},
              {{"id", "33"}, {"sendTime", "2026-12-08 18:00"}, {"isRead", "1"}, {"messageType", "2"}},
              {{"id", "34"}, {"messageTitle", "系统维护通知"}, {"sendTime", "2026-12-07 18:00"}, {"messageType", "2"}}}}}}};
}

class NoticeListTest : public AccountTest {
 protected:
  // Replies must be set before this call, because the list is requested while it runs. The layout
  // pass at the end gives cell() rows to find. Each call replaces page_ and nav_, so the helpers
  // below speak of the page opened last.
  std::shared_ptr<NoticeListController> open() {
    page_ = std::make_shared<NoticeListController>();
    nav_ = show(page_);
    advance(1);
    page_->mainTableView()->layoutIfNeeded();
    return page_;
  }
  std::shared_ptr<ShortNoticeListCell> cell(int row) {
    // The cast gives null for a cell of another class, and callers use the result directly, so ask
    // only for rows the list has laid out.
    return std::dynamic_pointer_cast<ShortNoticeListCell>(
        page_->mainTableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
  }
  bool showing(const std::string& text) {
    // False can mean that there is no label, that it is hidden or that it holds another text. A
    // false result therefore rules out this one message, not every message.
    auto label = std::dynamic_pointer_cast<platform::Label>(page_->mainTableView()->viewWithTag(kNoInfoTextTag));
    return label && !label->isHidden() && label->text() == text;
  }
  void tap(int row) {
    // A failed ASSERT in a helper leaves only the helper, so the calling test goes on to its own
    // checks.
    ASSERT_TRUE(page_->mainTableView()->tapRowAtIndexPath(IndexPath::forRow(row, 0)));
    run();
    advance(1);
  }
  std::shared_ptr<platform::ViewController> presentedTop() const {
    // A web notice arrives in a navigation controller of its own, presented over nav_, while a
    // text notice is pushed onto the list's stack. Null means nothing is presented that way.
    auto shown = std::dynamic_pointer_cast<platform::NavigationController>(nav_->presentedViewController());
    return shown ? shown->topViewController() : nullptr;
  }
  // The count lives in the shared city model and not in the page, so a test sets its starting
  // value here before it opens the list.
  platform::Observable<int64_t>& unread() { return LocationManager::sharedInstance().centerCityModel().unReadMsgNum(); }

  std::shared_ptr<NoticeListController> page_;
  std::shared_ptr<platform::NavigationController> nav_;
};

TEST_F(NoticeListTest, TheListShowsTheNoticesWithTheirReadMarks) {
  reply(kListPath, notices());
  open();
  EXPECT_EQ(page_->title(), "通知");
  // The list request spells this field "sessionId", while the read report further down uses
  // "sessionid".
  EXPECT_EQ(field(*lastRequestTo(kListPath), "sessionId"), kAccountSession);
  EXPECT_EQ(field(*lastRequestTo(kListPath), "req"), "");
  ASSERT_EQ(page_->pushNotificationListArray().size(), 4u);
  // The reply carries this id as the number 31; the model keeps it as text.
  EXPECT_EQ(page_->pushNotificationListArray()[0]->id, "31");
  EXPECT_EQ(cell(0)->pushMsgTitleLable()->text(), "您关注的车辆今天14:00开拍");
  EXPECT_EQ(cell(0)->pushMsgTimeLable()->text(), "2026-12-12 09:30");
  const auto dark = platform::Color::rgb(54, 54, 54), light = platform::Color::rgb(128, 128, 128);
  EXPECT_EQ(cell(0)->pushMsgTitleLable()->textColor(), dark);
  EXPECT_EQ(cell(2)->pushMsgTitleLable()->textColor(), light);
  EXPECT_EQ(cell(3)->pushMsgTitleLable()->textColor(), dark);  // no read mark: unread
  EXPECT_FALSE(showing("暂无通知消息"));
  EXPECT_TRUE(picture("notice-list"));
}

TEST_F(NoticeListTest, EmptyRefusedAndFailedLoads) {
  reply(kListPath, {{"result", "0"}, {"data", {{"list", nlohmann::json::array()}}}});
  open();
  EXPECT_TRUE(showing("暂无通知消息"));
  // The old rules go before each new load, so that the next open() is answered only by the reply
  // set after this.
  client_->clearRules();
  // A refusal shows an empty list without a message.
  reply(kListPath, {{"result", "-1"}, {"message", "x"}});
  open();
  EXPECT_TRUE(page_->pushNotificationListArray().empty());
  EXPECT_FALSE(showing("暂无通知消息"));
  client_->clearRules();
  replyText(kListPath, "<html>busy</html>");
  open();
  EXPECT_TRUE(page_->pushNotificationListArray().empty());
  client_->clearRules();
  replyFailure(kListPath);
  open();
  EXPECT_EQ(hudText(), "网络不给力");
  ASSERT_TRUE(showing("加载失败，请点击屏幕重新加载"));
  client_->clearRules();
  reply(kListPath, notices());
  // The rules were swapped first, so the tap reloads the same page_ without a new open(). The four
  // rows can then only come from the retry.
  auto retry = page_->mainTableView()->viewWithTag(kNoInfoButtonTag);
  ASSERT_TRUE(retry);
  driver_->tap(*retry);
  run();
  EXPECT_EQ(page_->pushNotificationListArray().size(), 4u);
  EXPECT_FALSE(showing("加载失败，请点击屏幕重新加载"));
}

TEST_F(NoticeListTest, ANoticeOpensOnlyAfterTheServerTakesTheReadReport) {
  reply(kListPath, notices());
  // Starting at 2 shows both outcomes: it stays 2 through the three failures and is 1 after the
  // accepted report.
  unread().set(2);
  open();
  struct Case {
    const char* name;
    std::function<void()> script;
  } cases[] = {
      {"transport failure", [this] { replyFailure(kReadPath); }},
      {"refusal", [this] { reply(kReadPath, {{"result", "-1"}, {"message", "x"}}); }},
      {"not JSON", [this] { replyText(kReadPath, "oops"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This drops the list's reply too, which does no harm because the rows are already loaded and
    // a tap needs only the read path.
    client_->clearRules();
    c.script();
    tap(0);
    // Both ways of opening are ruled out: nothing is presented, and the stack still holds just the
    // list.
    EXPECT_FALSE(nav_->presentedViewController());
    EXPECT_EQ(page_->navigationController()->viewControllers().size(), 1u);
    EXPECT_EQ(unread().get(), 2);
    EXPECT_EQ(page_->pushNotificationListArray()[0]->isRead, "0");
  }
  client_->clearRules();
  reply(kReadPath, {{"result", "0"}});
  tap(0);
  auto report = lastRequestTo(kReadPath);
  ASSERT_TRUE(report);
  EXPECT_EQ(field(*report, "sessionid"), kAccountSession);
  EXPECT_EQ(nlohmann::json::parse(field(*report, "req")), (nlohmann::json{{"pushnotificationid", "31"}}));
  EXPECT_EQ(unread().get(), 1);
  EXPECT_EQ(cell(0)->pushMsgTitleLable()->textColor(), platform::Color::rgb(128, 128, 128));
  auto detail = std::dynamic_pointer_cast<NoticeDetailController>(page_->navigationController()->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "通知详情");
  // The page's text is the notice's messageTitle; the row's messageContent, "内容", is not what
  // appears.
  EXPECT_EQ(detail->detailNoticeView()->text(), "您关注的车辆今天14:00开拍");
  EXPECT_TRUE(picture("notice-detail"));
  page_->navigationController()->popViewControllerAnimated(false);
  // Compared as a difference, because the failed attempts above also went to this path.
  run();
  // Opening it again reports again but lowers nothing.
  const auto reports = requestsTo(kReadPath);
  tap(0);
  EXPECT_EQ(requestsTo(kReadPath), reports + 1);
  EXPECT_EQ(unread().get(), 1);
}

TEST_F(NoticeListTest, WebNoticesOpenTheirAddressAndOnlyAUsableOne) {
  reply(kListPath, notices());
  reply(kReadPath, {{"result", "0"}});
  unread().set(0);
  open();
  tap(1);
  auto web = std::dynamic_pointer_cast<KDMWebViewController>(presentedTop());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->url(), "http://127.0.0.1:8100/m/Notice/32.html");
  EXPECT_EQ(web->title(), "交易服务费五折");
  // The count has no floor: an unread mark the count did not know takes it below 0.
  EXPECT_EQ(unread().get(), -1);
  // Row 1's page has to go first, or the check after the next tap would find it still presented.
  nav_->dismissViewControllerAnimated(false);
  run();
  // Without an address the notice is marked read but nothing opens.
  tap(3);
  EXPECT_FALSE(nav_->presentedViewController());
  // This row came without a read mark, and the accepted report alone sets it to "1", although no
  // page opens.
  EXPECT_EQ(page_->pushNotificationListArray()[3]->isRead, "1");
  EXPECT_EQ(unread().get(), -2);
  // Refused are an empty address, a scheme with no host, a scheme other than http or https, and a
  // host with a space. A port, a path or a query is accepted.
  for (const auto& [address, usable] : std::vector<std::pair<std::string, bool>>{
           {"", false}, {"http://", false}, {"javascript:alert(1)", false}, {"http://a b", false},
           {"https://m.example.cn/n?id=1", true}, {"http://127.0.0.1:8100/x", true}}) {
    EXPECT_EQ(isWebAddress(address), usable) << address;
  }
}

TEST_F(NoticeListTest, TheTextPageShowsItsTextStyledAndLeavesAnEmptyOneAlone) {
  for (const std::string text : {"", "保证金使用记录更新"}) {
    SCOPED_TRACE(text);
    auto detail = std::make_shared<NoticeDetailController>();
    detail->setDeatilNoticeString(text);
    show(detail);
    // The empty text must leave the attributed text unset, so there are no attributes to read and
    // the loop moves on.
    const auto& shown = detail->detailNoticeView()->attributedText();
    if (text.empty()) {
      EXPECT_FALSE(shown);
      continue;
    }
    ASSERT_TRUE(shown);
    const auto attributes = shown->attributesAt(0);
    EXPECT_EQ(attributes.color, platform::Color::rgb(93, 93, 93));
    EXPECT_EQ(attributes.paragraph->lineSpacing, 13);
  }
}

}  // namespace
}  // namespace app::test
