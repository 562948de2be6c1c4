// The deposit records: one request on entry, paging after the reply's cursor, the end-of-data
// footer, the empty and failed states, a failed or refused next page asked for again, and the
// category text of each movement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "money/DepositRecordController.h"
#include "money/DepositRecordGridsCell.h"
#include "money/DepositRecordListCell.h"
#include "tests/money/MoneyFixture.h"
#include "ui/LumoRefreshControl.h"
#include "ui/NoInfoView.h"
#include "ui/ScrollViewRefresh.h"

namespace app::test {
namespace {

using nlohmann::json;

// Drives the deposit record page through its paging against scripted replies, and checks the rows
// and category texts its cells produce. A test sets the next reply, then opens the page, pulls up
// for more or reloads; the request sent, the records held and the footer show what the page made
// of it. Paging depends on order: the cursor of one accepted reply goes out with the next request,
// so each reply must be set before the step that asks for it.
constexpr char kUsedRecordPath[] = "Deposit/UsedRecord.ashx";

// Amounts are built from the index, so row 0 has "-0.00" and row 3 has "-30.00". Even rows have an
// empty detail and odd rows a filled one. The seconds are 10 + i, so the last of 46 records reads
// 10:00:55.
json records(int from, int count) {
  json list = json::array();
  for (int i = from; i < from + count; ++i) {
    list.push_back({{"billAmount", "-" + std::to_string(i * 10) + ".00"},
                    {"billDetail", i % 2 ? "冻结出价保证金" : ""},
                    {"createTime", "2016-11-20 10:00:" + std::to_string(10 + i)},
                    {"currActiveBalance", "19000"},
                    {"guaFundBillType", 2},
                    {"rechargeType", 0},
                    {"paymentType", 11}});
  }
  return list;
}

// No cursor leaves splitPoint out of the reply, which differs from sending an empty one. The
// default total of 46 matches the pages of 20, 20 and 6 used for paging.
json page(int from, int count, std::optional<std::string> cursor, const char* total = "46") {
  json data = {{"count", total}, {"record", records(from, count)}};
  if (cursor) data["splitPoint"] = *cursor;
  return {{"result", "0"}, {"data", data}};
}

class DepositRecordTest : public MoneyTest {
 protected:
  std::shared_ptr<DepositRecordController> open() {
    page_ = std::make_shared<DepositRecordController>();
    show(page_);
    return page_;
  }
  // Gives JSON null when nothing was sent and a discarded value for unreadable text, so a
  // comparison with the expected object fails without an exception.
  json lastReq() const {
    auto request = client_->lastRequest(kUsedRecordPath);
    if (!request) return nullptr;
    return json::parse(field(*request, "req"), nullptr, false);
  }
  bool endOfData() const { return refreshControl(*page_->mainTableView())->noMoreDataForLoaded(); }
  // Presses the footer's load-more button instead of dragging, then runs the request through to
  // its reply.
  void pullUp() {
    refreshControl(*page_->mainTableView())->loadMoreButtonClciked();
    run();
  }

  std::shared_ptr<DepositRecordController> page_;
};

TEST_F(DepositRecordTest, EntryAsksForTheFirstPageOnce) {
  reply(kUsedRecordPath, page(0, 20, "C20"));
  open();
  EXPECT_EQ(page_->title(), "保证金使用记录");
  EXPECT_EQ(requestsTo(kUsedRecordPath), 1u);
  auto request = client_->lastRequest(kUsedRecordPath);
  ASSERT_TRUE(request);
  EXPECT_EQ(field(*request, "sessionId"), kSessionId);
  EXPECT_EQ(lastReq(), (json{{"currentPage", "1"}, {"pageSize", "20"}, {"splitPoint", ""}}));
  EXPECT_EQ(page_->depositeRecordArray().size(), 20u);
  EXPECT_FALSE(endOfData()) << "a full page leaves more to load";
}

// The first reply's C20 goes out with page 2, and C40 with page 3. The third page brings 6
// records, fewer than the page size of 20, and that ends the data at 20 + 20 + 6 = 46.
TEST_F(DepositRecordTest, PagesFollowTheCursorAndEndWithAShortPage) {
  reply(kUsedRecordPath, page(0, 20, "C20"));
  open();
  const auto* api = page_->api().get();
  reply(kUsedRecordPath, page(20, 20, "C40"));
  pullUp();
  EXPECT_EQ(lastReq(), (json{{"currentPage", "2"}, {"pageSize", "20"}, {"splitPoint", "C20"}}));
  reply(kUsedRecordPath, page(40, 6, "C46"));
  pullUp();
  EXPECT_EQ(lastReq(), (json{{"currentPage", "3"}, {"pageSize", "20"}, {"splitPoint", "C40"}}));
  EXPECT_EQ(page_->depositeRecordArray().size(), 46u);
  EXPECT_TRUE(endOfData());
  EXPECT_EQ(page_->api().get(), api) << "one request object serves every page";

  // A reload goes back to the first page with no cursor, and loading more works again.
  reply(kUsedRecordPath, page(0, 20, "C20"));
  startPullDownRefreshing(*page_->mainTableView());
  run();
  EXPECT_EQ(lastReq(), (json{{"currentPage", "1"}, {"pageSize", "20"}, {"splitPoint", ""}}));
  EXPECT_EQ(page_->depositeRecordArray().size(), 20u);
  EXPECT_FALSE(endOfData());
}

TEST_F(DepositRecordTest, AShortFirstPageEndsAtOnce) {
  reply(kUsedRecordPath, page(0, 7, "C7", "7"));
  open();
  EXPECT_EQ(page_->depositeRecordArray().size(), 7u);
  EXPECT_TRUE(endOfData());
  EXPECT_FALSE(showing("暂无保证金使用记录"));
}

// The reply's count decides the empty state, not the records: three arrive and are kept, yet a
// count of "0" still shows the text.
TEST_F(DepositRecordTest, CountZeroShowsTheEmptyStateWhateverArrived) {
  reply(kUsedRecordPath, page(0, 3, "C3", "0"));
  open();
  EXPECT_TRUE(showing("暂无保证金使用记录"));
  EXPECT_EQ(page_->depositeRecordArray().size(), 3u);

  reply(kUsedRecordPath, page(0, 0, "", "0"));
  startPullDownRefreshing(*page_->mainTableView());
  run();
  EXPECT_TRUE(showing("暂无保证金使用记录"));
  EXPECT_FALSE(endOfData()) << "no records: no end-of-data footer";
}

// The page number and cursor move on only with an accepted reply. After a failure and a refusal
// the third try still asks for page 2 with C20, and its 20 records bring the total to 40.
TEST_F(DepositRecordTest, AFailedOrRefusedNextPageIsAskedForAgainWithTheSameCursor) {
  reply(kUsedRecordPath, page(0, 20, "C20"));
  open();
  replyFailure(kUsedRecordPath);
  pullUp();
  EXPECT_EQ(hudText(), "请求数据失败");
  EXPECT_EQ(lastReq()["currentPage"], "2");
  replyText(kUsedRecordPath, R"({"result":"3","message":"busy"})");
  pullUp();
  EXPECT_EQ(lastReq(), (json{{"currentPage", "2"}, {"pageSize", "20"}, {"splitPoint", "C20"}}));
  reply(kUsedRecordPath, page(20, 20, "C40"));
  pullUp();
  EXPECT_EQ(lastReq(), (json{{"currentPage", "2"}, {"pageSize", "20"}, {"splitPoint", "C20"}}));
  EXPECT_EQ(page_->depositeRecordArray().size(), 40u);
  EXPECT_EQ(page_->currentPage(), 2);
}

// Without a splitPoint in the reply the next request sends an empty text for it, so the field is
// still present.
TEST_F(DepositRecordTest, AReplyWithoutACursorStillSendsAllThreeTexts) {
  reply(kUsedRecordPath, page(0, 20, std::nullopt));
  open();
  reply(kUsedRecordPath, page(20, 20, std::nullopt));
  pullUp();
  EXPECT_EQ(lastReq(), (json{{"currentPage", "2"}, {"pageSize", "20"}, {"splitPoint", ""}}));
}

TEST_F(DepositRecordTest, AFailedFirstPageOffersATapToReload) {
  // A body that is not JSON counts as a failed load, which offers the tap to reload; a refusal in
  // valid JSON shows the empty state instead.
  replyText(kUsedRecordPath, "<html>oops</html>");
  open();
  EXPECT_EQ(hudText(), "请求数据失败");
  EXPECT_TRUE(showing("加载失败，请点击屏幕重新加载"));
  reply(kUsedRecordPath, page(0, 5, "C5", "5"));
  // The retry button is looked up by its tag, and the tap must send exactly one more request, two
  // in all.
  auto retry = driver_->findByTag(kNoInfoButtonTag);
  ASSERT_TRUE(retry);
  EXPECT_TRUE(driver_->tap(*retry));
  run();
  EXPECT_EQ(requestsTo(kUsedRecordPath), 2u);
  EXPECT_EQ(page_->depositeRecordArray().size(), 5u);
  EXPECT_FALSE(showing("加载失败，请点击屏幕重新加载"));
}

TEST_F(DepositRecordTest, ARefusedFirstPageShowsTheEmptyState) {
  replyText(kUsedRecordPath, R"({"result":"3","message":"busy"})");
  open();
  EXPECT_TRUE(showing("暂无保证金使用记录"));
  EXPECT_FALSE(page_->isRequesting());
}

TEST_F(DepositRecordTest, RowsShowAmountDetailAndHeightOfTheirOwn) {
  json list = records(0, 2);
  // Sixty letters make the first row wrap, while the second keeps its short detail, so their
  // heights can be compared. The second also loses its amount, which must then read as 0.
  list[0]["billDetail"] = std::string(60, 'x');
  list[1].erase("billAmount");
  reply(kUsedRecordPath, {{"result", "0"}, {"data", {{"count", "2"}, {"splitPoint", "C2"}, {"record", list}}}});
  open();
  auto table = page_->mainTableView();
  auto first = std::dynamic_pointer_cast<DepositRecordListCell>(table->visibleCellAt({0, 0}));
  auto second = std::dynamic_pointer_cast<DepositRecordListCell>(table->visibleCellAt({0, 1}));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->moneyLable()->text(), "-0.00元");
  EXPECT_EQ(first->categoryLable()->text(), "冻结出价保证金");
  EXPECT_EQ(second->moneyLable()->text(), "0元") << "a missing amount";
  EXPECT_EQ(second->useDetailLable()->text(), "冻结出价保证金");
  EXPECT_GT(page_->heightForRowAtIndexPath(*table, {0, 0}), page_->heightForRowAtIndexPath(*table, {0, 1}))
      << "a long detail wraps over more lines";
  EXPECT_TRUE(picture("deposit-records"));
}

// Kind 1 is worded by its recharge channel, and channel 7 falls back to the bare 充值. Kinds 2 and 3
// join their verb to the purpose, so kind 2 with payment 11 gives 冻结 plus 出价保证金. Kind 0 gives no
// text even with a purpose.
TEST(DepositRecordCategoryTest, KindsChannelsAndPurposes) {
  struct Case {
    int kind, recharge, payment;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1, 1, 0, "线上充值"},         {1, 2, 0, "线下充值"},     {1, 3, 0, "授信虚拟充值"},
      {1, 7, 0, "充值"},             {2, 0, 11, "冻结出价保证金"}, {3, 0, 9, "解冻出售保证金"},
      {4, 0, 0, "仲裁支出"},         {5, 0, 0, "提取保证金"},   {6, 0, 0, "仲裁收入"},
      {7, 0, 0, "买方交易服务费支出"}, {8, 0, 0, "代办过户费"},   {9, 0, 0, "现场拍平板折损赔付"},
      {10, 0, 0, "代金券充值"},      {11, 0, 0, "代金券扣款"},  {12, 0, 0, "自动仲裁冻结"},
      {13, 0, 0, "自动仲裁解冻"},    {14, 0, 0, "自动仲裁扣款"}, {15, 0, 0, "自动仲裁返还"},
      {16, 0, 0, "打赏客户经理"},    {17, 0, 9, "出售保证金"},  {0, 0, 10, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DepositRecordListCell::getGuaFoundBillType(c.kind, c.recharge, c.payment), c.text) << c.kind;
  }
  EXPECT_EQ(DepositRecordGridsCell::categoryText(16, 0, 0), "") << "the grid form's table ends at 15";
  // The grid form adds the purpose to kind 15 as well: 自动仲裁返还 followed by 出价保证金 for payment 11.
  EXPECT_EQ(DepositRecordGridsCell::categoryText(15, 0, 11), "自动仲裁返还出价保证金");
}

TEST_F(DepositRecordTest, ARecordWithoutDetailSaysSo) {
  KDMDepositRecordModel record;
  // The amount comes as a number and the kind as text, the reverse of records(), so the model has
  // to read both forms. A whole number is shown without decimals, as 300元.
  record.reflectDataFromJsonObject(json{{"billAmount", 300}, {"guaFundBillType", "1"}, {"rechargeType", 1}});
  DepositRecordListCell cell;
  cell.fillDepositeRecordGridsCellWithDepositeModel(record);
  EXPECT_EQ(cell.useDetailLable()->text(), "暂无");
  EXPECT_EQ(cell.moneyLable()->text(), "300元");
  EXPECT_EQ(cell.categoryLable()->text(), "线上充值");
}

}  // namespace
}  // namespace app::test
