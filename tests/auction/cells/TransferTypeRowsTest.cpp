/*
 * Exercises the row where a transfer type is picked, the statement row, and the request that sends
 * the choice. The row tests set state through setters or simulated taps, then read back buttons,
 * labels and colours. The request test needs no view: it parses the parameters that were built and
 * feeds sample replies to the response. Rows are made inside each test, so no selection carries
 * over.
 */
#include <gtest/gtest.h>

#include <string>

#include "auction/KDMSelectTransferTypeAPI.h"
#include "auction/SelectTransferTypeCell.h"
#include "auction/SolemnStatementCell.h"
#include "tests/auction/cells/CellsFixture.h"

namespace app::test {
namespace {

class TransferTypeRowsTest : public CellsTest {};

TEST_F(TransferTypeRowsTest, TheChoiceFollowsTheTypeAndTheTaps) {
  auto row = show(platform::makeView<SelectTransferTypeCell>());
  struct Case {
    std::string type;
    bool local, out;
  } cases[] = {{"3", false, false}, {"1", true, false}, {"2", false, true}, {"", false, true}, {"junk", false, true}};
  // One row goes through the cases in turn, so each call must also undo the one before: "2" after
  // "1" has to turn the local button off. "3" selects neither, while empty and unreadable texts
  // fall back to out.
  for (const auto& c : cases) {
    row->setButtonSelectStatusWithMyTransferType(c.type);
    EXPECT_EQ(row->localButton()->isSelected(), c.local) << c.type;
    EXPECT_EQ(row->outButton()->isSelected(), c.out) << c.type;
  }
  std::vector<std::string> heard;
  row->setLocalButtonClickedBlock([&] { heard.push_back("local"); });
  row->setOutButtonClickedBlock([&] { heard.push_back("out"); });
  row->setConfirmButtonClickedBlock([&] { heard.push_back("confirm"); });
  // The last case, "junk", left out selected, so this tap has to move the selection, not just set
  // it.
  ASSERT_TRUE(driver().tap(*row->localButton()));
  EXPECT_TRUE(row->localButton()->isSelected());
  EXPECT_FALSE(row->outButton()->isSelected());
  ASSERT_TRUE(driver().tap(*row->outButton()));
  EXPECT_FALSE(row->localButton()->isSelected());
  EXPECT_TRUE(row->outButton()->isSelected());
  ASSERT_TRUE(driver().tap(*row->confirmButton()));
  // The three blocks share one list, which shows that each tap ran its own block once and no
  // other.
  EXPECT_EQ(heard, (std::vector<std::string>{"local", "out", "confirm"}));
  EXPECT_EQ(row->localButton()->backgroundImageForState(platform::ControlState::Selected)->name(), "orange_button_bg");
}

TEST_F(TransferTypeRowsTest, CountdownsAndTheStartTime) {
  auto row = platform::makeView<SelectTransferTypeCell>();
  // 7265 seconds are 2 hours, 1 minute and 5 seconds; with hours to show, the seconds are dropped.
  row->updateLeftTimeNoInBiddingWithSecond("7265");
  ASSERT_TRUE(row->timeLabel()->attributedText());
  EXPECT_EQ(row->timeLabel()->attributedText()->string(), "倒计时 2小时1分");
  // Index 2 is the last character of the black prefix; index 4, past the space, is the first
  // digit, which carries no colour of its own.
  EXPECT_EQ(row->timeLabel()->attributedText()->attributesAt(2).color, platform::Color::black());
  EXPECT_FALSE(row->timeLabel()->attributedText()->attributesAt(4).color);
  row->updateLeftTimeInBiddingWithSecond("8");
  EXPECT_EQ(row->timeLabel()->attributedText()->string(), "倒计时 8秒");
  row->updateTimeLabelWaitBidWith(false, "14:00");
  EXPECT_EQ(row->timeLabel()->text(), "今日14:00开始竞价拍卖！");
  EXPECT_EQ(row->timeLabel()->textColor(), platform::Color::rgb(255, 182, 26));
  EXPECT_EQ(row->lineView()->backgroundColor(), platform::Color::rgb(255, 182, 26));
}

TEST_F(TransferTypeRowsTest, TheStatementRowBySizeAndReportType) {
  EXPECT_EQ(SolemnStatementCell::cellHeight(), 105);
  // Types 1 and 3 show the row; for the others the header height is 0 as well, so a hidden row
  // leaves no gap.
  for (long type : {0L, 1L, 2L, 3L, 4L}) {
    const bool shows = type == 1 || type == 3;
    EXPECT_EQ(SolemnStatementCell::isShouldShow(type), shows) << type;
    EXPECT_EQ(SolemnStatementCell::headerHeightWithReportType(type), shows ? 45 : 0) << type;
  }
  auto row = show(platform::makeView<SolemnStatementCell>(), SolemnStatementCell::cellHeight());
  row->setAddressWith("北京市朝阳区来广营");
  row->setParkingNumWith("B-102");
  EXPECT_EQ(row->addressLabel()->text(), "北京市朝阳区来广营");
  int taps = 0;
  row->setGoToMapButtonClicked([&] { ++taps; });
  ASSERT_TRUE(driver().tap(*row->goToMapButton()));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(row->goToMapButton()->titleColorForState(platform::ControlState::Highlighted), platform::Color::rgb(255, 132, 0));
}

TEST_F(TransferTypeRowsTest, TheRequestSendsJsonAndReadsItsResult) {
  KDMSelectTransferTypeAPI api("88", std::nullopt, "2", "110100");
  EXPECT_EQ(api.apiPath(), "AuctionBid/AuctionBidLgtMode.ashx?");
  const auto params = api.params();
  ASSERT_EQ(params.size(), 2u);
  // Compared as parsed JSON, so key order does not matter. The type goes in as the text "2" and
  // must come out as a number.
  const auto req = platform::Json::parse(*params.at("req").text());
  EXPECT_EQ(req, (platform::Json{{"auctionId", "88"}, {"transferType", 2}, {"sysAddressName", "未填写"},
                                 {"tstPayMode", "1"}, {"tstPickUpMode", "1"}, {"carCityID", "110100"}}));
  EXPECT_EQ(*params.at("sessionId").text(), "");
  // Missing ids become empty texts and the unreadable type "x" becomes 0, so no key is dropped.
  EXPECT_EQ(platform::Json::parse(*KDMSelectTransferTypeAPI(std::nullopt, "s", "x", std::nullopt).params().at("req").text()),
            (platform::Json{{"auctionId", ""}, {"transferType", 0}, {"sysAddressName", "未填写"},
                            {"tstPayMode", "1"}, {"tstPickUpMode", "1"}, {"carCityID", ""}}));

  // Result 0 may be text or number, and "99" becomes 1; "2", a missing result and a reply that is
  // no object all give 2.
  const std::pair<platform::Json, int64_t> replies[] = {
      {{{"result", "0"}}, 0}, {{{"result", "99"}}, 1}, {{{"result", 0}}, 0}, {{{"result", "2"}}, 2}, {{}, 2}, {"x", 2}};
  for (const auto& [reply, apiResult] : replies) {
    KDMSelectTransferTypeResponse response;
    response.initWithDictionary(reply);
    EXPECT_EQ(response.apiResult(), apiResult) << reply.dump();
  }
}

TEST_F(TransferTypeRowsTest, Pictures) {
  auto row = show(platform::makeView<SelectTransferTypeCell>());
  row->setStatusImageWithName("bg_orange_label", "选择过户", "bg_orange_clock");
  // A fixed count keeps the countdown text the same in each run.
  row->updateLeftTimeNoInBiddingWithSecond("7265");
  row->setButtonSelectStatusWithMyTransferType("1");
  EXPECT_TRUE(picture(*row, "transfer-type"));
  auto statement = show(platform::makeView<SolemnStatementCell>(), SolemnStatementCell::cellHeight());
  statement->setAddressWith("北京市朝阳区来广营北路 8 号");
  statement->setParkingNumWith("车位号：B-102");
  EXPECT_TRUE(picture(*statement, "statement"));
}

}  // namespace
}  // namespace app::test
