// Every page that lists what a reply brings, against the three forms a list can arrive in: a
// list of another type and a missing list are failures (the page's retry view), while an empty
// list is the page's empty state. A dealer told "you have no cars" while the marketplace holds
// some would stop looking.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "account/AccountPages.h"
#include "account/CustomerManagerListViewController.h"
#include "account/NoticeListController.h"
#include "auction/HallViewController.h"
#include "core/session/UserManager.h"
#include "discovery/ChooseCarViewController.h"
#include "discovery/ChooseLikeCarViewController.h"
#include "discovery/LocationManager.h"
#include "discovery/YouLikeListViewController.h"
#include "money/CouponListViewController.h"
#include "money/DepositRecordController.h"
#include "money/MoneyCells.h"
#include "mycars/BoughtCarsViewController.h"
#include "mycars/MyCarViewController.h"
#include "mycars/MyCarsPages.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/PageTestBase.h"
#include "ui/NoInfoView.h"

namespace app::test {
namespace {

using nlohmann::json;

enum class Form { WrongType, Missing, Empty };

// The reply's list in that form: none leaves the key out.
std::optional<json> listIn(Form form) {
  switch (form) {
    // The braces build the object {"0":{"id":"1"}}, since nlohmann reads a brace list as an object
    // when each element is a pair led by a string. A record does sit inside it, so the page has to
    // judge the container's type and not just whether it holds something.
    case Form::WrongType: return json{{"0", {{"id", "1"}}}};
    case Form::Missing: return std::nullopt;
    case Form::Empty: return json::array();
  }
  return std::nullopt;
}

const char* nameOf(Form form) {
  switch (form) {
    case Form::WrongType: return "a list of another type";
    case Form::Missing: return "no list";
    case Form::Empty: return "an empty list";
  }
  return "";
}

// A main-API success whose data holds `extra` and the list under `key`.
std::string mainReply(const std::string& key, const std::optional<json>& list, json extra = json::object()) {
  // extra is taken by value, so adding the list changes this call's copy and never the cursor a
  // caller passes in again. With no list the other keys still go out, which makes the missing key
  // the one difference from a normal reply.
  if (list) extra[key] = *list;
  return json{{"result", "0"}, {"message", ""}, {"data", extra}}.dump();
}

// A PHP back-end success: code "1" and the list under "data".
std::string phpReply(const std::optional<json>& list) {
  json reply = {{"code", "1"}, {"message", "成功"}};
  if (list) reply["data"] = *list;
  return reply.dump();
}

struct ListPage {
  std::string name;
  std::string path;  // a part of the list's address
  // Builds the whole body, because the back ends wrap a list differently: under a named key inside
  // "data", as "data" itself, or flat beside an index.
  std::function<std::string(const std::optional<json>& list)> reply;
  // A factory and not a page, so each form starts with a fresh controller and nothing shown for
  // one form can satisfy the checks of the next.
  std::function<std::shared_ptr<platform::ViewController>()> make;
  std::string emptyText;  // what the page shows for an empty list
};

std::shared_ptr<platform::ViewController> myCars(int64_t type) {
  auto page = std::make_shared<MyCarViewController>();
  page->setType(type);
  return page;
}

std::vector<ListPage> listPages() {
  const json cursor = {{"splitPoint", ""}, {"currentPage", 0}, {"index", 0}, {"ticks", "2026-12-12 20:00:00"}};
  // The cursor is captured by value because this lambda is copied into the returned rows and runs
  // after listPages has returned; a reference would dangle.
  auto myCarsReply = [cursor](const std::optional<json>& list) { return mainReply("items", list, cursor); };
  auto carListReply = [](const std::optional<json>& list) {
    return mainReply("auctionListEntity", list, {{"pageIndex", 0}, {"lastPublishID", "-1"}});
  };
  // Expected texts come from the app's own table, so a row checks which entry a page picks and
  // goes on passing when the wording of that entry changes.
  auto text = [](int type) { return noInfoContentOfType(type).message; };
  return {
      {"car list", "GetAuctionList.ashx", carListReply, [] { return std::make_shared<ChooseCarViewController>(); },
       text(1)},
      {"liked cars", "GetFavouriteAuctionList.ashx", carListReply,
       [] {
         auto page = std::make_shared<ChooseCarViewController>();
         // Set before the page is presented: this row expects the request at
         // GetFavouriteAuctionList.ashx, while the same class left untouched in the row above is
         // expected to ask GetAuctionList.ashx.
         page->setTabType(1);
         return page;
       },
       "设置我的偏好"},
      {"recommended cars", "Recommend.ashx", carListReply,
       [] { return std::make_shared<YouLikeListViewController>(); }, text(21)},
      {"subscribed cars", "Subscribe.ashx", carListReply,
       [] {
         auto page = std::make_shared<YouLikeListViewController>();
         // The same class as the row above; type 1 is what is expected to move it from
         // Recommend.ashx to Subscribe.ashx and from text 21 to text 22.
         page->setType(1);
         return page;
       },
       text(22)},
      {"followed cars", "MyAttention.ashx", myCarsReply, [] { return myCars(0); }, text(3)},
      {"cars bid on", "MyCarBid.ashx", myCarsReply, [] { return myCars(1); }, text(4)},
      {"cars bought", "MyCarBuy.ashx", myCarsReply, [] { return myCars(2); }, text(5)},
      {"cars sold", "GetSelledCarList.ashx",
       [](const std::optional<json>& list) {
         // This reply has no "result" and no inner object: the list and the index lie side by side
         // at the top level, so mainReply cannot build it.
         json reply = {{"p_car_id_index", 0}};
         if (list) reply["data"] = *list;
         return reply.dump();
       },
       [] { return myCars(3); }, text(7)},
      {"cars in delivery", "MyCarBuy.ashx", myCarsReply,
       [] { return std::make_shared<BoughtCarsViewController>(); }, BoughtCarsViewController::emptyTextOfType(0)},
      {"hall", "GetChannelData.ashx",
       [](const std::optional<json>& list) { return mainReply("channelEntityList", list); },
       [] { return std::make_shared<HallViewController>(); }, text(13)},
      {"deposit records", "UsedRecord.ashx",
       [](const std::optional<json>& list) { return mainReply("record", list, {{"count", "0"}, {"splitPoint", ""}}); },
       [] { return std::make_shared<DepositRecordController>(); }, text(14)},
      {"coupons", "my_coupons", phpReply, [] { return std::make_shared<CouponListViewController>(); }, text(8)},
      {"customer managers", "master_list", phpReply,
       [] { return std::make_shared<CustomerManagerListViewController>(); }, text(11)},
      {"notices", "GetPushNotificationList.ashx",
       [](const std::optional<json>& list) { return mainReply("list", list); },
       [] { return std::make_shared<NoticeListController>(); }, text(15)},
  };
}

class ListReplyFormsTest : public PageTestBase {
 protected:
  ListReplyFormsTest()
      : PageTestBase({.scriptedHttp = true, .dataFolderPrefix = "kdm-list-forms", .screen = platform::ScreenMetrics{375, 667, 2}}) {}
  void SetUp() override {
    PageTestBase::SetUp();
    registerDiscoveryPages();
    registerMyCarsPages();
    registerMoneyPages();
    registerAccountPages();
    // The dealer is signed in before any page is made. The ids are fixed, so each pass runs under
    // the same user.
    auto user = std::make_shared<KDMUser>();
    user->userId = "10086";
    user->vendorId = "2001";
    user->sessionId = "S-1";
    UserManager::sharedInstance().setUser(user);
  }
  bool showing(const std::string& text) { return driver().findByText(text) != nullptr; }
};

// Runs 14 pages through 3 forms, 42 passes in one test, and checks each pass both ways: the right
// text is there and the other one is not.
TEST_F(ListReplyFormsTest, AMissingOrMistypedListIsAFailureAndAnEmptyOneTheEmptyState) {
  // One failure text serves all pages. It has to differ from each row's emptyText, or the two
  // expectations of a pass would contradict each other.
  const std::string failed = noInfoContentOfType(12).message;
  for (const auto& page : listPages()) {
    for (const Form form : {Form::WrongType, Form::Missing, Form::Empty}) {
      SCOPED_TRACE(page.name + " given " + nameOf(form));
      // Rules of the last pass go first: the three forms of a page share an address, and so do
      // "cars bought" and "cars in delivery", so an old rule could answer in place of the new one.
      http().clearRules();
      // The reply is set before the page exists, so it is ready however early the page sends its
      // request.
      reply(page.path, page.reply(listIn(form)));
      auto shown = page.make();
      present(platform::NavigationController::make(shown));
      // The texts can be judged only after the request, its reply and the redraw have run.
      runUntilIdle();
      if (form == Form::Empty) {
        EXPECT_TRUE(showing(page.emptyText)) << "the empty state";
        EXPECT_FALSE(showing(failed));
      } else {
        EXPECT_TRUE(showing(failed)) << "the retry view";
        EXPECT_FALSE(showing(page.emptyText)) << "a list that did not arrive is not an empty list";
      }
      // The page is taken down and the queue drained before the next pass; a page left up could
      // still hold the retry or empty text and be found by the next lookup.
      rootPage()->dismissViewControllerAnimated(false);
      runUntilIdle();
    }
  }
}

}  // namespace
}  // namespace app::test
