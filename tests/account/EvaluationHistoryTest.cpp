// The evaluation record: the ratings of a month grouped by kind, the summary's two texts, and the
// page with its request, its rows and its refused and failed loads.
#include <gtest/gtest.h>

#include "account/EvaluationHistoryTableViewCell.h"
#include "account/EvaluationHistoryViewController.h"
#include "account/KDMEvaluationsAPI.h"
#include "tests/account/AccountFixture.h"

namespace app::test {
namespace {

using platform::IndexPath;
using Pairs = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;
constexpr char kHistoryPath[] = "appraise_record_history";

// City and kind are taken as JSON so that a case can pass a number, a text or null, as the model
// has to cope with each of them.
nlohmann::json ratingEntry(const char* name, nlohmann::json city, nlohmann::json kind) {
  return {{"fullname", name}, {"city_id", city}, {"appraise", std::move(kind)}};
}

TEST(EvaluationHistoryModelTest, AMonthsRatingsAreGroupedByKind) {
  struct Case {
    const char* name;
    std::vector<nlohmann::json> pl;  // a list however many entries it has
    Names tips, good, bad;
    // Kind 11 gives a pair: fullname without its city, then huanren with new_city_id in brackets.
    // The brackets are added even when both are missing, which is why the second entry ends in
    // "（）".
    Pairs changes;
  } cases[] = {
      {"two good ratings", {ratingEntry("王强", "北京", 2), ratingEntry("李娜", 120100, "2")}, {}, {"王强（北京）", "李娜（120100）"}, {}, {}},
      {"3 and 10 are both bad", {ratingEntry("王强", "北京", 3), ratingEntry("李娜", "天津", 10)}, {}, {}, {"王强（北京）", "李娜（天津）"}, {}},
      {"a tip", {ratingEntry("王强", "北京", "1")}, {"王强（北京）"}, {}, {}, {}},
      {"changes name the old manager alone",
       {{{"fullname", "张伟"}, {"city_id", "北京"}, {"appraise", 11}, {"huanren", "王强"}, {"new_city_id", "上海"}},
        {{"fullname", "李娜"}, {"appraise", 11}}},
       {}, {}, {}, {{"张伟", "王强（上海）"}, {"李娜", "（）"}}},
      {"kinds 4 to 9 and what is no entry add nothing",
       {ratingEntry("王强", "北京", 4), ratingEntry("王强", "北京", 9), "x", ratingEntry("王强", "北京", nullptr)}, {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The year is given as a number and the flag as text, so this also checks that both are
    // converted. The page tests below send is_year as a number.
    EvaluationHistoryListModel month({{"year", 2026}, {"month", "11"}, {"is_year", "1"}, {"pl", c.pl}});
    EXPECT_EQ(month.year, "2026");
    EXPECT_TRUE(month.isShowYear);
    // The four groups are compared in each case, so an entry that lands in a second group fails as
    // surely as one that is missing. A numeric city such as 120100 is printed as it is.
    EXPECT_EQ(month.exceptionalArray, c.tips);
    EXPECT_EQ(month.highPraiseArray, c.good);
    EXPECT_EQ(month.badReviewArray, c.bad);
    EXPECT_EQ(month.changeManagerArray, c.changes);
  }
  // A reply without its totals or months leaves them absent and empty.
  KDMEvaluationsResponse bare;
  // The months are a text where a list is expected, and the totals are left out altogether.
  bare.initWithDictionary(nlohmann::json{{"code", "1"}, {"data", {{"datalist", "none"}}}});
  EXPECT_EQ(bare.totalMoney, std::nullopt);
  EXPECT_TRUE(bare.dataArr().empty());
}

TEST(EvaluationHistoryModelTest, TheSummaryCountsRatingsNotTips) {
  const std::string none =
      "尊敬的客户：\n您加入多凡特以来，对我们的客户经理还未有任何评价。谢谢您的支持与厚爱，我们会尽最大努力给您最优质的服务。";
  struct Case {
    // The two counts choose the text. When both are zero, absent or not a number, the "no ratings
    // yet" text is used, even with tips of 300. One count above zero is enough for the other text,
    // where an absent tip total simply leaves a gap before 元.
    std::optional<std::string> tips, good, bad;
    std::string text;
  } cases[] = {
      {"300", "0", "0", none},
      {std::nullopt, std::nullopt, std::nullopt, none},
      {"abc", "x", "", none},
      {"200", "3", "1",
       "尊敬的客户：\n您加入多凡特以来，共打赏200元，给予了3次好评，也给予了1次差评。\n谢谢您的支持与厚爱，我们会尽最大努力给您最优质的服务。"},
      {std::nullopt, "0", "2",
       "尊敬的客户：\n您加入多凡特以来，共打赏元，给予了0次好评，也给予了2次差评。\n谢谢您的支持与厚爱，我们会尽最大努力给您最优质的服务。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EvaluationHistoryViewController::summaryText(c.tips, c.good, c.bad), c.text);
  }
}

class EvaluationHistoryPageTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // The engine has to be in place before open(), because showing the page already sends the
    // request.
    KDMNetworkEngines::setEngineForRole(KDMNetworkEngines::Role::Php, std::make_shared<KDMNetworkAPIEngine>("127.0.0.1:8100/php"));
  }
  // The reply must be scripted before this is called. Advancing the clock lets the load finish,
  // and the layout pass then builds the cells that row() asks for.
  void open() {
    page_ = std::make_shared<EvaluationHistoryViewController>();
    show(page_);
    advance(1);
    page_->tableView()->layoutIfNeeded();
  }
  // Row 0 is the summary, so row(1) is the first month. The result is null when the row has no
  // cell or a cell of another type.
  std::shared_ptr<EvaluationHistoryTableViewCell> row(int n) {
    return std::dynamic_pointer_cast<EvaluationHistoryTableViewCell>(
        page_->tableView()->cellForRowAtIndexPath(IndexPath::forRow(n, 0)));
  }
  // Builds a reply with the given number of months, but never fewer than two: the first two are
  // fixed and the loop adds the rest from index 2.
  static nlohmann::json history(int months) {
    nlohmann::json list = nlohmann::json::array();
    // This month has good and bad ratings and two changes but no tip, so one row shows both filled
    // and empty groups.
    list.push_back({{"year", "2026"}, {"month", "12"}, {"is_year", 1},
                    {"pl",
                     {ratingEntry("王强", "北京", 2), ratingEntry("李娜", "天津", 2), ratingEntry("赵磊", "上海", 3),
                      {{"fullname", "张伟"}, {"city_id", "北京"}, {"appraise", 11}, {"huanren", "王强"}, {"new_city_id", "北京"}},
                      {{"fullname", "孙丽"}, {"city_id", "北京"}, {"appraise", 11}, {"huanren", "周杰"}, {"new_city_id", "天津"}}}}});
    // Kind 5 belongs to no group, so this month has an entry and still shows an empty row.
    list.push_back({{"year", "2026"}, {"month", "11"}, {"is_year", 0}, {"pl", {ratingEntry("王强", "北京", 5)}}});
    for (int i = 2; i < months; ++i) list.push_back({{"year", "2025"}, {"month", std::to_string(i)}, {"pl", {ratingEntry("王强", "北京", 1)}}});
    return {{"code", "1"},
            {"data",
             {{"appraise_total", {{"tips_count", 300}, {"praise_count", "2"}, {"bad_review", "1"}}}, {"datalist", list}}}};
  }
  std::shared_ptr<EvaluationHistoryViewController> page_;
};

TEST_F(EvaluationHistoryPageTest, TheRecordShowsTheSummaryAndAMonthARow) {
  reply(kHistoryPath, history(3));
  open();
  EXPECT_EQ(page_->title(), "评价记录");
  auto sent = lastRequestTo(kHistoryPath);
  ASSERT_TRUE(sent);
  EXPECT_EQ(field(*sent, "buyer_id"), "2001");
  EXPECT_EQ(field(*sent, "last_id"), "1");
  EXPECT_EQ(field(*sent, "per_page"), "20");
  EXPECT_NE(field(*sent, "sn"), "<absent>");
  // Three months and the summary make four rows.
  EXPECT_EQ(page_->tableView()->numberOfRowsInSection(0), 4);
  EXPECT_EQ(page_->topLabel()->text(),
            "尊敬的客户：\n您加入多凡特以来，共打赏300元，给予了2次好评，也给予了1次差评。\n谢谢您的支持与厚爱，我们会尽最大努力给您最优质的服务。");
  auto first = row(1);
  ASSERT_TRUE(first);
  // The first month has no line above it and shows its year. The second month is the reverse, as
  // checked further down.
  EXPECT_TRUE(first->topLineView()->isHidden());
  EXPECT_FALSE(first->yearLabel()->isHidden());
  EXPECT_EQ(first->yearLabel()->text(), "2026年");
  EXPECT_EQ(first->monthLabel()->text(), "12月");
  // A caption is filled in just when its group has entries. With no tip this month, both the tip
  // caption and its text are empty.
  EXPECT_EQ(first->haoping()->text(), "好评:");
  EXPECT_EQ(first->haopingLabel()->text(), "王强（北京）、李娜（天津）");
  EXPECT_EQ(first->chapingLabel()->text(), "赵磊（上海）");
  // Ratings are joined by "、" on one line, but each change takes a line of its own, which is what
  // makes this row taller.
  EXPECT_EQ(first->huanrenLabel()->text(), "张伟 换成 王强（北京）\n孙丽 换成 周杰（天津）");
  EXPECT_EQ(first->dashang()->text(), "");
  EXPECT_EQ(first->dashangLabel()->text(), "");
  // The row grows with its lines: two changes take more room than a month with nothing.
  const double tall = page_->tableView()->rectForRowAtIndexPath(IndexPath::forRow(1, 0))->height();
  const double plain = page_->tableView()->rectForRowAtIndexPath(IndexPath::forRow(2, 0))->height();
  EXPECT_GT(tall, plain);
  auto quiet = row(2);
  EXPECT_FALSE(quiet->topLineView()->isHidden());
  EXPECT_TRUE(quiet->yearLabel()->isHidden());
  for (auto label : {quiet->dashang(), quiet->haoping(), quiet->chaping(), quiet->huanren(), quiet->huanrenLabel()}) {
    EXPECT_EQ(label->text(), "");
  }
  EXPECT_TRUE(picture("evaluation-history"));
}

TEST_F(EvaluationHistoryPageTest, OnlyTheFirstTwentyMonthsShow) {
  reply(kHistoryPath, history(26));
  open();
  // The scripted reply holds 26 months whatever per_page asks for, so it is the page itself that
  // cuts the list to 20. The summary brings the rows to 21.
  EXPECT_EQ(page_->dataArr().size(), 20u);
  EXPECT_EQ(page_->tableView()->numberOfRowsInSection(0), 21);
}

TEST_F(EvaluationHistoryPageTest, ARefusalOrAFailureKeepsWhatIsShown) {
  // The reply has a tip total but no rating counts and no months, so the page shows the "no
  // ratings yet" text and the summary row alone.
  reply(kHistoryPath, {{"code", "1"}, {"data", {{"appraise_total", {{"tips_count", "100"}}}}}});
  open();
  EXPECT_NE(page_->topLabel()->text().find("还未有任何评价"), std::string::npos);
  EXPECT_EQ(page_->tableView()->numberOfRowsInSection(0), 1);
  client_->clearRules();
  // Three months are loaded first so that the failures below have something to keep.
  reply(kHistoryPath, history(3));
  page_->requestDataList();
  run();
  struct Case {
    const char* name;
    // The reply is set up by a function because it has to be scripted inside the loop, after the
    // rules of the previous case are cleared.
    std::function<void()> script;
    const char* text;
  } cases[] = {
      {"refusal", [this] { reply(kHistoryPath, {{"code", "0"}, {"message", "参数错误"}}); }, "参数错误"},
      {"not JSON", [this] { replyText(kHistoryPath, "<html>502</html>"); }, "网络不给力呀"},
      {"transport", [this] { replyFailure(kHistoryPath); }, "网络不给力呀"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client_->clearRules();
    c.script();
    page_->requestDataList();
    run();
    // A refusal shows the host's own message. A body that is not JSON and a failed transport share
    // one network text.
    EXPECT_EQ(hudText(), c.text);
    // The three months loaded earlier are still there, so a bad reload does not empty the list.
    EXPECT_EQ(page_->dataArr().size(), 3u);
  }
}

}  // namespace
}  // namespace app::test
