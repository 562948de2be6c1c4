// The car detail's server models and display model: the code maps, the texts, the price
// judgements on exact decimals, the price bar and ladder on a scripted random source, and the
// main-queue hop of the live page's price writes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "cardetail/BoughtCarDetailModel.h"
#include "cardetail/CarDetailModel.h"
#include "cardetail/KDMMyBidCarDetailAPI.h"
#include "cardetail/SoldOutCarDetailModel.h"
#include "cardetail/VechicleConditionRankModelManger.h"
#include "core/util/Decimal.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "tests/support/AppTestBase.h"

namespace app::test {
namespace {

using platform::Json;
using Text = std::optional<std::string>;

// The bar over the reserve on a 375-point screen.
int widthBar() { return static_cast<int>((375 - 30) * 0.7); }

// Most cases build a served reply as JSON, run it through one fill of the display model and
// compare the resulting fields, so a table row is a whole scenario. The static maps and the models
// that read a reply directly are called without that fill. Random draws are scripted, which makes
// the bar and ladder figures exact. The threaded case at the end does not use this fixture: it
// installs its own scheduler, posts from a serial queue, and must put the earlier scheduler back.
class CarDetailModelTest : public AppTestBase {
 protected:
  // The 375-point width has to agree with the figure in widthBar(), since the bar length over the
  // reserve is worked out from the screen: (375 - 30) * 0.7, cut to 241.
  CarDetailModelTest() : AppTestBase({.screen = platform::ScreenMetrics{375, 667}, .resetEnvironment = true}) {}

  // The display model filled from a served detail.
  static std::shared_ptr<CarDetailModel> filled(const Json& detail) {
    // Each call fills a fresh model, so nothing a previous row left behind can satisfy the next
    // one.
    auto model = std::make_shared<CarDetailModel>();
    model->processServerOriginalModelForShowWith(CarDetailOriginalResponseModel(detail));
    return model;
  }

};

// The three maps give the same served code different numbers: "3" is state 2, transfer 2 and
// relocation 0. For the state, an empty text and a missing one part ways: "" gives 0, while no
// value gives 3, as an unknown code such as "7" does. Transfer and relocation use 2 for whatever
// they don't know.
TEST_F(CarDetailModelTest, CodeMapsFollowTheServedTexts) {
  struct Case {
    Text served;
    unsigned state, transfer, relocation;
  };
  const Case cases[] = {
      {"0", 0, 2, 2},  {"-1", 0, 2, 2},   {"", 0, 2, 2},   {"1", 1, 0, 1}, {"2", 3, 1, 2},
      {"3", 2, 2, 0},  {"7", 3, 2, 2},    {std::nullopt, 3, 2, 2},
  };
  for (const auto& c : cases) {
    const std::string name = c.served.value_or("(none)");
    EXPECT_EQ(CarDetailModel::processAcutionStateWithState(c.served), c.state) << name;
    EXPECT_EQ(CarDetailModel::processTransferTypeWith(c.served), c.transfer) << name;
    EXPECT_EQ(CarDetailModel::processRelocationWith(c.served), c.relocation) << name;
  }
  // Codes are matched as text, not as numbers: "07" gets the fallback wording although "7" has a
  // text of its own.
  const std::pair<Text, const char*> documents[] = {
      {"0", "无意义"},          {"1", "证件即时提供"},         {"4", "提车后3天内提供"},
      {"5", "提车后视情况商定"}, {"7", "证件过户前2天联系提供"}, {"8", "待商定"},
      {"07", "待商定"},          {std::nullopt, "待商定"}};
  for (const auto& [served, text] : documents)
    EXPECT_EQ(CarDetailModel::processDocumentProvided(served), text) << served.value_or("(none)");
}

// The year digits come out only for a date with a month or for a bare two-digit year. "2009" alone
// leaves them empty and yields "年上牌", the same as no date. A place of "未上" overrides the date
// altogether.
TEST_F(CarDetailModelTest, RegistrationTextTakesTheTwoDigitYear) {
  struct Case {
    Text place, date;
    const char* text;
  };
  const Case cases[] = {
      {"京A", "2009-11", "09年上牌"}, {"京A", "2012-05-01", "12年上牌"}, {"京A", "09", "09年上牌"},
      {"京A", "2009", "年上牌"},      {"京A", std::nullopt, "年上牌"},    {"京A", "", "年上牌"},
      {"未上", "2015-10-01", "未上牌"}, {std::nullopt, "2013-01", "13年上牌"},
  };
  for (const auto& c : cases) {
    // A missing value is sent here as a key holding null, not as an absent key; the empty object
    // at the end of this test covers the absent one.
    auto model = filled({{"carPlaceCity", c.place ? Json(*c.place) : Json()}, {"registDate", c.date ? Json(*c.date) : Json()}});
    EXPECT_EQ(model->registDate, c.text) << c.place.value_or("-") << " " << c.date.value_or("(none)");
  }
  // The city is rewritten to "新车" for display, yet the plate's first word is still taken from the
  // served "未上". It is one whole character, which is several bytes in UTF-8.
  auto unplated = filled({{"carPlaceCity", "未上"}, {"registDate", "2009-11"}});
  EXPECT_EQ(unplated->carPlaceCity, "新车");
  EXPECT_EQ(unplated->plateStrFirstWord, "未");
  EXPECT_EQ(filled(Json::object())->plateStrFirstWord, "");
}

TEST_F(CarDetailModelTest, FillMakesTheDisplayTexts) {
  // Numbers and texts are mixed on purpose: publishID and auctionCount arrive as JSON numbers and
  // must still end up as text.
  auto model = filled({{"publishID", 31005},
                       {"auctionName", "大众帕萨特"},
                       {"isPartner", "1"},
                       {"mile", "8.6"},
                       {"payTypeSelect", "48"},
                       {"expectTransferExpired", "15"},
                       {"auctionCount", 3},
                       {"isOut", "2"},
                       {"productType", "4"},
                       {"isNewCar", "1"},
                       {"lockDaysType", "2"},
                       {"specialItems", {"需本人过户", 5, {{"x", 1}}}},
                       {"sourceFrom", "3"}});
  EXPECT_EQ(model->publishID, "31005");
  // The number shown is "B0" followed by the id, so 31005 becomes "B031005" and a reply with no id
  // leaves just "B0".
  EXPECT_EQ(model->publishNum, "B031005");
  EXPECT_EQ(model->auctionName, "[小圈子]大众帕萨特");
  EXPECT_EQ(model->mile, "8.6万公里");
  EXPECT_EQ(model->payTypeSelect, "成交后48小时内付款");
  EXPECT_EQ(model->carDemand, "");
  EXPECT_EQ(model->expectTransferExpired, "取证后15天内完成过户");
  EXPECT_EQ(model->auctionCount, "3");
  EXPECT_TRUE(model->isOut);
  EXPECT_TRUE(model->isCenter);
  // The served flag runs opposite to the field: "1" means the car is not new.
  EXPECT_FALSE(model->isNewCar);
  EXPECT_TRUE(model->lockDaysType);
  // List entries are kept when they can be read as text, so the number 5 becomes "5" and the
  // object is dropped without disturbing the others.
  EXPECT_EQ(model->specialItems, (std::vector<std::string>{"需本人过户", "5"}));
  EXPECT_EQ(model->reportVersion, 1u);
  EXPECT_EQ(model->state, 3u);  // missing state: ended

  // An empty reply still gets its fixed wording around the gap, so "万公里" stands without a figure.
  // Only a served "0" turns the transfer deadline into "无要求"; an absent one does not.
  auto empty = filled(Json::object());
  EXPECT_EQ(empty->publishNum, "B0");
  EXPECT_EQ(empty->mile, "万公里");
  EXPECT_EQ(empty->expectTransferExpired, "取证后天内完成过户");
  EXPECT_EQ(filled({{"expectTransferExpired", "0"}})->expectTransferExpired, "无要求");
  EXPECT_EQ(empty->conditionGrade, "无车况");
  EXPECT_EQ(empty->myInputPrice, "0.01");
  EXPECT_FALSE(empty->isAttention);
  EXPECT_TRUE(empty->specialItems.empty());
  EXPECT_EQ(empty->reportVersion, 0u);
}

// The report type is built from two choices: a served isNewCar of "0" gives 2 or 3, "1" or nothing
// gives 0 or 1, and the grade "需看车" picks the odd one of the pair. The level prefers the small
// grade. When that is "--", empty or missing, it falls back to "需看车" if that is the grade,
// otherwise to "无评级".
TEST_F(CarDetailModelTest, ReportTypeAndLevelFollowNewCarAndGrade) {
  struct Case {
    Text isNewCar, grade, small;
    long reportType;
    const char* level;
  };
  const Case cases[] = {
      {"1", "A级", "+级", 0, "+级"},          {std::nullopt, "需看车", "--", 1, "需看车"},
      {"0", "A级", "++级", 2, "++级"},        {"0", "需看车", std::nullopt, 3, "需看车"},
      {"1", "B级", "--", 0, "无评级"},        {"1", "需看车", "+级", 1, "+级"},
      {"1", std::nullopt, "", 0, "无评级"},
  };
  for (const auto& c : cases) {
    // Only the values present are added, so a missing one is an absent key here, unlike the null
    // in the registration test.
    Json detail = Json::object();
    if (c.isNewCar) detail["isNewCar"] = *c.isNewCar;
    if (c.grade) detail["conditionGrade"] = *c.grade;
    if (c.small) detail["conditionGradeSmall"] = *c.small;
    auto model = filled(detail);
    EXPECT_EQ(model->reportType, c.reportType) << detail.dump();
    EXPECT_EQ(model->carLevel, c.level) << detail.dump();
  }
}

// With no bids all three judgements are false, even if my tender is the top one. Otherwise the
// high price must exceed the top tender but need only equal the reserve. My bid leads when it
// reaches the high price and is above the top tender; my tender leads when it is at least both.
// Missing or unreadable prices count as 0. In the last row 0.3 and 0.30000000000000001 are the
// same double, so only exact decimals see the price as below the reserve.
TEST_F(CarDetailModelTest, PriceJudgementsUseExactDecimals) {
  struct Case {
    const char* name;
    Json detail;
    bool overTender, overReserve, highest;
  };
  const Case cases[] = {
      {"no bids, my tender the highest", {{"auctionCount", "0"}, {"myTenderPrice", "9"}, {"tenderHighPrice", "9"}, {"highPrice", "8"}},
       false, false, false},
      {"high equals reserve", {{"auctionCount", "3"}, {"highPrice", "8"}, {"resPrice", "8.00"}, {"tenderHighPrice", "7.5"}},
       true, true, false},
      {"high below reserve by a cent", {{"auctionCount", "3"}, {"highPrice", "7.99"}, {"resPrice", "8"}}, true, false, false},
      {"my bid leads", {{"auctionCount", "2"}, {"highPrice", "10.1"}, {"myPrice", "10.10"}, {"tenderHighPrice", "10"}},
       true, true, true},
      {"my bid equals the top tender", {{"auctionCount", "2"}, {"highPrice", "10"}, {"myPrice", "10"}, {"tenderHighPrice", "10"}},
       false, true, false},
      {"my tender is at least both", {{"auctionCount", "1"}, {"highPrice", "9.5"}, {"myTenderPrice", "9.5"}, {"tenderHighPrice", "9.5"}},
       false, true, true},
      {"not a number is 0", {{"auctionCount", "1"}, {"highPrice", "abc"}, {"resPrice", ""}, {"myPrice", "0"}},
       false, true, true},
      {"binary floats would differ", {{"auctionCount", "1"}, {"highPrice", "0.3"}, {"resPrice", "0.30000000000000001"}},
       true, false, false},
  };
  for (const auto& c : cases) {
    auto model = filled(c.detail);
    EXPECT_EQ(model->isOverHighTenderPrice, c.overTender) << c.name;
    EXPECT_EQ(model->isOverResPrice, c.overReserve) << c.name;
    EXPECT_EQ(model->isHighest, c.highest) << c.name;
  }
  // This flag, unlike the judgements above, goes by the text: "9.50" does not match "9.5" though
  // the amounts are equal, and two missing prices do not match either.
  EXPECT_TRUE(filled({{"myTenderPrice", "9.5"}, {"tenderHighPrice", "9.5"}})->isHighTenderPrice);
  EXPECT_FALSE(filled({{"myTenderPrice", "9.5"}, {"tenderHighPrice", "9.50"}})->isHighTenderPrice);
  EXPECT_FALSE(filled(Json::object())->isHighTenderPrice);

  // The suggested bid is the start price plus 0.01, with an unreadable start taken as 0. Trailing
  // zeros go, so 9.99 gives "10" and not "10.00".
  const std::pair<Json, const char*> inputs[] = {{"5", "5.01"}, {"12.35", "12.36"}, {"abc", "0.01"}, {9.99, "10"}};
  for (const auto& [start, input] : inputs) {
    auto model = filled({{"startPrice", start}});
    EXPECT_EQ(model->myInputPrice, input) << start.dump();
    EXPECT_EQ(model->myOriginalInputPrice, input) << start.dump();
  }
}

TEST_F(CarDetailModelTest, BarConstantAndLadderUseTheRandomSource) {
  platform::environment().setRandomScript({7});  // 7 % 5 -> 80; 7 % 10 -> 7
  struct Case {
    const char* name;
    Json detail;
    int bar;
  };
  // The first row is over its reserve of 7 but still gets 37, because a price that has not left
  // the start is decided first, and 8.00 equals 8 as an amount. An isOut of "2" keeps the
  // full-width bar away even when the reserve is met.
  const Case cases[] = {
      {"still the start price", {{"startPrice", "8"}, {"highPrice", "8.00"}, {"auctionCount", "3"}, {"resPrice", "7"}}, 37},
      {"over the reserve", {{"startPrice", "8"}, {"highPrice", "9"}, {"auctionCount", "3"}, {"resPrice", "9"}}, widthBar()},
      {"start labelled as the reserve", {{"startPrice", "8"}, {"highPrice", "9"}, {"auctionCount", "3"}, {"resPrice", "9"}, {"isOut", "2"}},
       80},
      {"below the reserve", {{"startPrice", "8"}, {"highPrice", "8.5"}, {"auctionCount", "3"}, {"resPrice", "9"}}, 80},
  };
  for (const auto& c : cases) {
    auto model = filled(c.detail);
    EXPECT_EQ(model->barConstant, c.bar) << c.name;
    // The car sits 37 points behind the bar's end, which puts it at 0 for the shortest bar and at
    // 204 for the widest.
    EXPECT_EQ(model->carConstant, c.bar - 37) << c.name;
  }

  CarDetailModel model;
  // The ladder holds running totals, not single steps. With a draw of 7 the steps are 10/30, then
  // 17/30, then 3/30: what one step gains over an even third the next one gives back, so the last
  // total comes to 1.
  const auto ladder = model.getRandomArrayWithStartPrice("8", "8.12");
  ASSERT_EQ(ladder.size(), 3u);  // 0.12 is three 500-yuan steps
  EXPECT_FLOAT_EQ(ladder[0], 1.0f / 3);
  EXPECT_FLOAT_EQ(ladder[1], 1.0f / 3 + 17.0f / 30);
  EXPECT_NEAR(ladder[2], 1.0f, 1e-6);
  // No rise means no ladder, whether the price stands still or falls, so a caller must be ready
  // for an empty list.
  EXPECT_TRUE(model.getRandomArrayWithStartPrice("8", "8").empty());
  EXPECT_TRUE(model.getRandomArrayWithStartPrice("9", "8").empty());
  platform::environment().setRandomScript({0});  // an even ladder takes a drawn 0 as 1
  // 0.70 in single precision is just below it: fourteen steps.
  const auto even = model.getRandomArrayWithStartPrice("8", "8.7");
  ASSERT_EQ(even.size(), 14u);
  // Taken as 1, the draw makes the first of fourteen steps 1.1/14, which is 11/140. An even count
  // has no plain first step; the steps pair up from the start.
  EXPECT_FLOAT_EQ(even[0], 11.0f / 140);
  EXPECT_NEAR(even[13], 1.0f, 1e-5);
  // A count of -1 adds nothing, and one past the end stops at the last item: 1 + 2 + 3 = 6.
  EXPECT_EQ(CarDetailModel::addItemsInArray({1, 2, 3}, -1), 0);
  EXPECT_EQ(CarDetailModel::addItemsInArray({1, 2, 3}, 7), 6);
  // A ladder is made only while the price is below the reserve; above it the earlier one stays.
  auto over = filled({{"startPrice", "8"}, {"highPrice", "9"}, {"auctionCount", "3"}, {"resPrice", "9"}});
  EXPECT_TRUE(over->progressArray.empty());
}

TEST_F(CarDetailModelTest, ServerModelsReadTheirKeys) {
  // Each key tries one kind of value: numbers turn into text, while null, an object where text is
  // due, or text where a list is due all leave the field unset.
  const Json detail = {{"auctionCount", 3}, {"highPrice", 12.5}, {"specialItems", "not a list"}, {"myPrice", nullptr},
                       {"color", {{"x", 1}}}};
  CarDetailOriginalResponseModel server(detail);
  EXPECT_EQ(server.auctionCount, "3");
  EXPECT_EQ(server.highPrice, "12.5");
  EXPECT_FALSE(server.specialItems);
  EXPECT_FALSE(server.myPrice);
  EXPECT_FALSE(server.color);

  struct Bought {
    Json reply;
    unsigned tst, publish, lottery;
    bool arbCar, abr;
  };
  // The defaults differ by field. publishStatus is the served code less one, with 0 when absent.
  // lotteryStatus keeps 1 and 2 and sends the rest to 0. isArbCar is true unless "0" is served,
  // whereas isAbrStatus is true only for "1". tstBuyerResult drops to 0 for "3" and is 1 for an
  // absent value.
  const Bought bought[] = {
      {Json::object(), 1, 0, 0, true, false},
      {{{"tstBuyerResult", "3"}, {"publishStatus", "3"}, {"canLottery", "5"}, {"isArbCar", "0"}, {"isAbrStatus", "1"}},
       0, 2, 0, false, true},
      {{{"tstBuyerResult", 1}, {"publishStatus", "2"}, {"canLottery", "2"}, {"isArbCar", "x"}, {"isAbrStatus", "2"}},
       1, 1, 2, true, false},
      {{{"publishStatus", "1"}, {"canLottery", 1}}, 1, 0, 1, true, false},
  };
  for (const auto& b : bought) {
    BoughtCarDetailModel model(b.reply);
    EXPECT_EQ(model.tstBuyerResult, b.tst) << b.reply.dump();
    EXPECT_EQ(model.publishStatus, b.publish) << b.reply.dump();
    EXPECT_EQ(model.lotteryStatus, b.lottery) << b.reply.dump();
    EXPECT_EQ(model.isArbCar, b.arbCar) << b.reply.dump();
    EXPECT_EQ(model.isAbrStatus, b.abr) << b.reply.dump();
  }
  BoughtCarDetailModel order({{"copePayTotal", "10.5"}, {"voucherFee", "200"}, {"orderSerial", 2016}});
  EXPECT_EQ(order.orderSerial, "2016");
  // The voucher is in yuan and the total in units of 10,000 yuan, so 200 comes off as 0.02: 10.5 -
  // 0.02 = 10.48.
  EXPECT_EQ(order.processTotlePrice(), "10.48");
  EXPECT_EQ(BoughtCarDetailModel(Json::object()).processTotlePrice(), "0.00");

  SoldOutCarDetailModel sold({{"payTotal", "9.9"}, {"sellPrice", 9.5}, {"publish_status", "3"}});
  EXPECT_EQ(sold.sellPrice, "9.5");
  EXPECT_FALSE(sold.sellTime);

  // Zero counts as 0 whether it comes as text or as a number; an absent type is read as 1.
  const std::pair<Json, unsigned> returnTypes[] = {{{{"returnType", "0"}}, 0}, {{{"returnType", 0}}, 0},
                                                   {{{"returnType", "1"}}, 1}, {Json::object(), 1}};
  for (const auto& [reply, type] : returnTypes) {
    KDMMyBidCarDetailResponse response;
    response.initWithDictionary(reply);
    EXPECT_EQ(response.returnType(), type) << reply.dump();
    // The detail model has to exist even when the reply is empty, since callers go on to read from
    // it.
    ASSERT_TRUE(response.originalDetailModel());
  }
}

TEST_F(CarDetailModelTest, ConditionGradeTableHasBothGroups) {
  const auto groups = VechicleConditionRankModelManger::getMangedVechicleConditionRankData();
  ASSERT_EQ(groups.size(), 2u);
  std::vector<std::string> names;
  for (const auto& group : groups)
    for (const auto& grade : group) names.push_back(grade.rankName);
  // Both groups are flattened in order, so this pins the order of the grades as well as their
  // names.
  EXPECT_EQ(names, (std::vector<std::string>{"A级", "B级", "C级", "D级", "++级", "+级", "-级", "--级"}));
  EXPECT_EQ(groups[0][3].rankDetailContent,
            "1、梁架、内板、柱、防火墙、底板有碰撞或切割痕迹\n2、车辆泡水痕迹、火烧痕迹\n"
            "3、发动机杂乱异响或严重烧机油，变速箱不走车或严重闯档");
}

// Every place must be closed by a "|" to count. "北京|天津" lacks the last one and gives a single
// space, as do empty input and a lone separator.
TEST_F(CarDetailModelTest, TransferAddressBecomesLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"北京|天津|", "北京\n天津"}, {"北京", " "}, {"|", " "}, {"", " "}, {"北京|天津", " "}};
  for (const auto& [text, lines] : cases) EXPECT_EQ(CarDetailModel::processTransferAddress(text), lines) << text;
}

// Price writes from the channel's queue land on the main queue, one after the other in the order
// they were posted, with the refusal of a price below the last applied one decided there.
TEST(CarDetailModelThreads, UpdatesFromAnotherThreadApplyOnMainInArrivalOrder) {
  auto scheduler = platform::ThreadedScheduler::make(2);
  auto previous = platform::setScheduler(scheduler);
  auto model = std::make_shared<CarDetailModel>();
  // The first push, 10.01, is judged against this starting price, so it must lie below it for that
  // push to be accepted.
  model->currentPriceInLastOperation = "10";
  model->auctionCount = "0";

  constexpr int kUpdates = 200;
  // A plain vector is enough because the callbacks run on the main queue, which this thread itself
  // drains in runUntil. The flag and the counter are atomic so that a callback on a wrong thread
  // is still recorded properly.
  std::vector<std::string> applied;
  std::atomic<bool> offMain{false};
  std::atomic<int> answered{0};
  auto channelQueue = platform::makeSerialQueue("com.dorvantel.socketqueque");
  channelQueue->async([&] {
    for (int i = 1; i <= kUpdates; ++i) {
      CarDetailPriceUpdate update;
      // Every tenth push is stale: below the price the one before it set.
      const int cents = i % 10 == 0 ? 1000 + i - 5 : 1000 + i;
      // The cents are padded to two digits: 1005 must read "10.05", not "10.5", or the order of
      // the prices would change. At i = 10 the price is 10.05, below the 10.09 set just before it.
      const std::string price = std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
      update.guardPrice = price;
      update.highPrice = price;
      update.currentPriceInLastOperation = price;
      update.auctionCount = std::to_string(i);
      update.judgeIsHighest = true;
      // The price is captured by value because it belongs to one turn of the loop, which is over
      // by the time the callback runs on the main queue.
      CarDetailModel::postPriceUpdate(model, update, [&, price](bool accepted) {
        offMain = offMain || !platform::isMainThread();
        if (accepted) applied.push_back(price);
        // Refused updates are counted too, so the wait ends only after all 200 have been decided.
        ++answered;
      });
    }
  });
  EXPECT_TRUE(scheduler->runUntil([&] { return answered == kUpdates; }, 10)) << "updates not applied in time";
  EXPECT_FALSE(offMain);
  // Twenty of the 200 pushes are stale, which leaves 180 applied.
  ASSERT_EQ(applied.size(), static_cast<std::size_t>(kUpdates - kUpdates / 10));
  for (std::size_t i = 1; i < applied.size(); ++i)
    EXPECT_LT(convertStringToDecimal(applied[i - 1]), convertStringToDecimal(applied[i])) << i;
  EXPECT_EQ(model->highPrice, applied.back());
  // Push 200 is itself stale, so the count stays at 199: a refusal holds back the whole update,
  // not just its price.
  EXPECT_EQ(model->auctionCount, std::to_string(kUpdates - 1));

  // A model gone before its update arrives is left alone.
  std::weak_ptr<CarDetailModel> gone = model;
  // This drops the test's own strong reference; the pending update is then given only the weak
  // one.
  model.reset();
  bool ran = false;
  CarDetailModel::postPriceUpdate(gone, {}, [&](bool) { ran = true; });
  // The condition is never true, so the loop runs for the full 0.05 seconds and gives a wrongly
  // kept update time to show itself.
  scheduler->runUntil([] { return false; }, 0.05);
  EXPECT_FALSE(ran);
  platform::setScheduler(previous);
}

}  // namespace
}  // namespace app::test
