/*
 * Checks the five rows shown once bidding on a car has ended, and that the state rows can be
 * dequeued from a table by name. What the rows share, the next-car button, is tested over all five
 * through their base class. The price sums are tested on the two rows that show fees, and the
 * badges and texts row by row. Most tests fill a row through its setters and read the labels back
 * without a window; tapping and drawing first put it on the window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "auction/AuctionStateRows.h"
#include "auction/FinishBidIsHighPriceDealCell.h"
#include "auction/FinishBidIsHighPriceUnSoldCell.h"
#include "auction/FinishBidIsHighPriceWaitDealCell.h"
#include "auction/FinishBidNoBidCell.h"
#include "auction/FinishBidNotHighPriceCell.h"
#include "core/ViewExtensions.h"
#include "tests/auction/cells/CellsFixture.h"

namespace app::test {
namespace {

using platform::ControlState;

class ResultCellsTest : public CellsTest {
 protected:
  static std::vector<std::shared_ptr<FinishBidBaseCell>> allFive() {
    return {platform::makeView<FinishBidNoBidCell>(), platform::makeView<FinishBidNotHighPriceCell>(),
            platform::makeView<FinishBidIsHighPriceWaitDealCell>(), platform::makeView<FinishBidIsHighPriceDealCell>(),
            platform::makeView<FinishBidIsHighPriceUnSoldCell>()};
  }
};

// The id is read as a leading whole number, and zero means there is no next car. So "", "abc" and
// "00" end the sale, while "88xyz" counts as 88 and "-7" is not zero and therefore counts down.
// The seconds do not affect that choice: 0 still reads "0秒后进入下一拍品".
TEST_F(ResultCellsTest, TheNextCarButtonCountsDownOrSaysTheSaleIsOver) {
  struct Case {
    std::string nextPublishId;
    int seconds;
    std::string title;
  } cases[] = {{"0", 5, "本场拍卖结束"},        {"", 5, "本场拍卖结束"},   {"abc", 5, "本场拍卖结束"},
               {"00", 3, "本场拍卖结束"},       {"1024", 5, "5秒后进入下一拍品"}, {"-7", 0, "0秒后进入下一拍品"},
               {"88xyz", 4, "4秒后进入下一拍品"}};
  for (const auto& cell : allFive()) {
    SCOPED_TRACE(cell->className());
    // One row takes all the cases in turn, so the title must also change back from the end of the
    // sale to the countdown.
    for (const auto& c : cases) {
      cell->checkIsLastAuctionWithNextPublishId(c.nextPublishId, c.seconds);
      EXPECT_EQ(cell->nextCarButton()->titleForState(ControlState::Normal), c.title) << c.nextPublishId;
    }
    // This setter replaces the title as given, with no check of an id.
    cell->setNextCarButtonTitleWith("2秒后进入下一拍品");
    EXPECT_EQ(cell->nextCarButton()->currentTitle(), "2秒后进入下一拍品");
    // The disabled state uses the normal picture. The cap insets keep a 2-point edge unstretched
    // when the button is wider than its image.
    for (auto [state, name] : {std::pair{ControlState::Normal, "conformButtonOrange"},
                               std::pair{ControlState::Highlighted, "conformButtonOrange_pressed"},
                               std::pair{ControlState::Disabled, "conformButtonOrange"}}) {
      auto image = cell->nextCarButton()->backgroundImageForState(state);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->name(), name);
      EXPECT_EQ(image->capInsets(), (platform::EdgeInsets{2, 2, 2, 2}));
    }
  }
}

TEST_F(ResultCellsTest, ATapRunsThePagesCallbackWhenThereIsOneAndHidingWorks) {
  for (const auto& cell : allFive()) {
    SCOPED_TRACE(cell->className());
    // The row has to be on the window and laid out for the tap to reach its button.
    show(cell);
    ASSERT_TRUE(driver().tap(*cell->nextCarButton())) << "no callback: nothing happens";
    int taps = 0;
    cell->setNextButtonCallBack([&] { ++taps; });
    ASSERT_TRUE(driver().tap(*cell->nextCarButton()));
    EXPECT_EQ(taps, 1);
    cell->hideNextButton();
    EXPECT_TRUE(cell->nextCarButton()->isHidden());
    // Every row is shown at the same place, so this one is taken away before the next is put
    // there.
    cell->removeFromSuperview();
  }
}

// The row adds the fees to the price itself, exactly; the discount is not floored.
TEST_F(ResultCellsTest, HighestPriceRowsAddUpThePriceAndFees) {
  // The price is in units of 10,000 and the fees in single units, so 3000 shows as 0.30. In the
  // plain case 10.5 + 0.30 + 0.15 gives 10.95, and taking off 0.20 leaves 10.75. Text that is not
  // a number counts as zero. When the discount exceeds the total the result goes negative, 1.00 -
  // 3.00 = -2.00, with an ordinary minus sign, unlike the full-width signs in front of the fees.
  struct Case {
    std::string name, price, trade, service, promotion;
    std::string priceText, tradeText, serviceText, totalText, promotionText, discountText;
  } cases[] = {
      {"plain", "10.5", "3000", "1500", "2000", "10.50", "＋0.30", "＋0.15", "10.95", "－0.20", "10.75"},
      {"decimals dropped", "8", "1500.9", "0.5", "0", "8.00", "＋0.15", "＋0.00", "8.15", "－0.00", "8.15"},
      {"not numbers", "x", "y", "", "?", "0.00", "＋0.00", "＋0.00", "0.00", "－0.00", "0.00"},
      {"discount over the total", "1", "0", "0", "30000", "1.00", "＋0.00", "＋0.00", "1.00", "－3.00", "-2.00"},
      {"exact tenths", "0.1", "2000", "0", "0", "0.10", "＋0.20", "＋0.00", "0.30", "－0.00", "0.30"},
  };
  std::vector<std::shared_ptr<FinishBidHighPriceCell>> rows = {platform::makeView<FinishBidIsHighPriceWaitDealCell>(),
                                                               platform::makeView<FinishBidIsHighPriceDealCell>()};
  // Each row is filled again and again without a reset, so every call must overwrite all six
  // labels.
  for (const auto& row : rows) {
    for (const auto& c : cases) {
      SCOPED_TRACE(row->className() + ": " + c.name);
      row->setCarPrice(c.price, c.trade, c.service, c.promotion);
      EXPECT_EQ(row->carPriceLabel()->text(), c.priceText);
      EXPECT_EQ(row->tradeFeeLabel()->text(), c.tradeText);
      EXPECT_EQ(row->serviceFeeLabel()->text(), c.serviceText);
      EXPECT_EQ(row->heshouPriceLabel()->text(), c.totalText);
      EXPECT_EQ(row->promotionFeeLabel()->text(), c.promotionText);
      EXPECT_EQ(row->discountPriceLabel()->text(), c.discountText);
    }
  }
}

// The waiting and the deal row carry their badge from the moment they are made. The other three
// are given theirs, with the words beside it, through setters.
TEST_F(ResultCellsTest, BadgesAndWordsOfEachOutcome) {
  auto wait = platform::makeView<FinishBidIsHighPriceWaitDealCell>();
  EXPECT_EQ(wait->statusImageView()->image()->name(), "bg_orange_label");
  EXPECT_EQ(wait->congratulationLabel()->text(), "恭喜您！您是拍卖最高价！");
  auto deal = platform::makeView<FinishBidIsHighPriceDealCell>();
  EXPECT_EQ(deal->statusImageView()->image()->name(), "bg_green_label");

  auto noBid = platform::makeView<FinishBidNoBidCell>();
  noBid->setStatusImageWithName("bg_gray_label", "竞价结束");
  EXPECT_EQ(noBid->statusImageView()->image()->name(), "bg_gray_label");
  EXPECT_EQ(noBid->statusLabel()->text(), "竞价结束");

  auto notHigh = platform::makeView<FinishBidNotHighPriceCell>();
  notHigh->setStatusImageNamed("bg_gray_label", "竞价结束", "您的出价不是最高价");
  EXPECT_EQ(notHigh->descriptionLabel()->text(), "您的出价不是最高价");
  // The range counts characters: six come before the price in "拍卖最高价：9.00万元", and "9.00" is four
  // long. Position 7, checked below, therefore lies inside the coloured part.
  const auto high = convertStrToAttributedString("拍卖最高价：9.00万元", {6, 4}, platform::Color::rgb(255, 132, 0), std::nullopt);
  const platform::AttributedString mine("您的出价：8.50万元");
  notHigh->setHighPriceDetail(high, mine);
  ASSERT_TRUE(notHigh->highPriceLabel()->attributedText() && notHigh->myPriceLabel()->attributedText());
  EXPECT_EQ(notHigh->highPriceLabel()->attributedText()->string(), high.string());
  EXPECT_EQ(notHigh->highPriceLabel()->attributedText()->attributesAt(7).color, platform::Color::rgb(255, 132, 0));
  EXPECT_EQ(notHigh->myPriceLabel()->attributedText()->string(), mine.string());

  auto unsold = platform::makeView<FinishBidIsHighPriceUnSoldCell>();
  unsold->setStatusImageWithName("bg_gray_label", "未成交", "未达到保留价,已流拍!");
  EXPECT_EQ(unsold->statusLabel()->text(), "未成交");
  EXPECT_EQ(unsold->descriptionLabel()->text(), "未达到保留价,已流拍!");
}

// The coloured range has to follow the text in front of it. "您是拍卖最高价: " is 9 characters, so the
// price starts at 11 after the two of 本市, and at 9 when the type is empty. Its length is that of
// the formatted price: 12.345 becomes "12.35", five characters. An empty source still leaves its
// brackets, and a price that is not a number shows as 0.00.
TEST_F(ResultCellsTest, TheUnsoldRowsPriceLineColoursThePrice) {
  struct Case {
    std::string price, type, source, text;
    std::size_t at, length;
  } cases[] = {{"8", "本市", "竞价", "您是拍卖最高价: 本市8.00万元 (竞价)", 11, 4},
               {"12.345", "", "", "您是拍卖最高价: 12.35万元 ()", 9, 5},
               {"junk", "外迁", "投标", "您是拍卖最高价: 外迁0.00万元 (投标)", 11, 4}};
  auto row = platform::makeView<FinishBidIsHighPriceUnSoldCell>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    row->setMyPriceDetailWithPrice(c.price, c.type, c.source);
    const auto& shown = row->myPriceDetailLabel()->attributedText();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->string(), c.text);
    const auto runs = shown->runs();
    // Three runs mean plain text, the coloured price and plain text again; only the middle one may
    // carry a colour.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].range, (platform::TextRange{c.at, c.length}));
    EXPECT_EQ(runs[1].attributes.color, platform::Color::rgb(255, 132, 0));
    EXPECT_FALSE(runs[1].attributes.font) << "the font stays the label's";
    EXPECT_FALSE(runs[0].attributes.color);
    EXPECT_FALSE(runs[2].attributes.color);
  }
}

// These checks fail only if a picture can't be written; how it looks is left to a person. The rows
// are filled after being shown, which works because `picture` lays the row out again before
// drawing.
TEST_F(ResultCellsTest, PicturesOfEachOutcome) {
  auto noBid = show(platform::makeView<FinishBidNoBidCell>());
  noBid->setStatusImageWithName("bg_gray_label", "竞价结束");
  noBid->checkIsLastAuctionWithNextPublishId("1024", 5);
  EXPECT_TRUE(picture(*noBid, "result-no-bid"));

  auto notHigh = show(platform::makeView<FinishBidNotHighPriceCell>());
  notHigh->setStatusImageNamed("bg_gray_label", "竞价结束", "很遗憾，您的出价不是最高价");
  notHigh->setHighPriceDetail(
      convertStrToAttributedString("拍卖最高价：9.00万元", {6, 4}, platform::Color::rgb(255, 132, 0), std::nullopt),
      platform::AttributedString("您的最高出价：8.50万元"));
  // The id "0" gives this picture the end-of-sale title, while "1024" above gives the countdown,
  // so both forms of the button get drawn.
  notHigh->checkIsLastAuctionWithNextPublishId("0", 5);
  EXPECT_TRUE(picture(*notHigh, "result-not-highest"));

  auto wait = show(platform::makeView<FinishBidIsHighPriceWaitDealCell>());
  wait->setCarPrice("10.5", "3000", "1500", "2000");
  wait->checkIsLastAuctionWithNextPublishId("1024", 3);
  EXPECT_TRUE(picture(*wait, "result-wait-deal"));

  auto deal = show(platform::makeView<FinishBidIsHighPriceDealCell>());
  deal->setCarPrice("10.5", "3000", "1500", "2000");
  deal->checkIsLastAuctionWithNextPublishId("0", 5);
  EXPECT_TRUE(picture(*deal, "result-deal"));

  auto unsold = show(platform::makeView<FinishBidIsHighPriceUnSoldCell>());
  unsold->setStatusImageWithName("bg_gray_label", "未成交", "您的出价未达到保留价,已流拍!");
  unsold->setMyPriceDetailWithPrice("8", "本市", "竞价");
  unsold->checkIsLastAuctionWithNextPublishId("1024", 5);
  EXPECT_TRUE(picture(*unsold, "result-unsold"));
}

// The identifier doubles as the class name. Comparing it with `className` catches a name
// registered for the wrong class, which a check for a non-null row would miss.
TEST_F(ResultCellsTest, EveryStateRowIsDequeuedAsItsOwnClass) {
  auto table = platform::makeView<platform::TableView>();
  registerAuctionStateRows(*table);
  for (const char* name : {"NoPrivilegeCell", "TenderCell", "WaitBidCell", "WaitBidCellUnTender", "BiddingCell",
                           "FinishBidNoBidCell", "FinishBidNotHighPriceCell", "FinishBidIsHighPriceWaitDealCell",
                           "FinishBidIsHighPriceDealCell", "FinishBidIsHighPriceUnSoldCell"}) {
    auto cell = table->dequeueReusableCellWithIdentifier(name);
    ASSERT_TRUE(cell) << name;
    EXPECT_EQ(cell->className(), name);
  }
}

}  // namespace
}  // namespace app::test
