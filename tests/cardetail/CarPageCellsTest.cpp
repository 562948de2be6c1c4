// The car page's detail, statement, report and place rows: the texts and colours each setter
// writes, the class-level heights and row counts by report type, the static map address and the
// map page.
#include <gtest/gtest.h>

#include "cardetail/BodyAndPainRepairImageCell.h"
#include "cardetail/CarDetailInBiddingCell.h"
#include "cardetail/CarDetailMyBoughtCell.h"
#include "cardetail/CarGuideCell.h"
#include "cardetail/DamageDiagramImageCell.h"
#include "cardetail/ImportantTipCellWithCentralizedPayment.h"
#include "cardetail/ImportantTipCellWithNonCentralizedPayment.h"
#include "cardetail/MapViewController.h"
#include "cardetail/SaleServiceStatementCell.h"
#include "cardetail/SectionTitleView.h"
#include "cardetail/DamageSectionNoteCell.h"
#include "platform/foundation/Text.h"
#include "tests/support/PageTestBase.h"

namespace app::test {
namespace {

// Matching in colouredPieces is by exact equality, so an expected orange has to be this value.
// 255, 132, 0 is FF 84 00 in hex, the colour the static map address below carries as 0xFF8400.
const platform::Color kOrange = platform::Color::rgb(255, 132, 0);

// The UTF-16 ranges of `text` drawn in `colour`, as "start+length" pieces.
std::vector<std::string> colouredPieces(const platform::AttributedString& text, platform::Color colour) {
  // What is collected is the text of the matching runs, in run order, so an expected list such as
  // {"3.50万", "4.00万"} checks both which words are coloured and the order they stand in.
  std::vector<std::string> pieces;
  for (const auto& run : text.runs()) {
    if (run.attributes.color == colour) pieces.push_back(run.text);
  }
  return pieces;
}

// The two setters under test differ in name by the case of one letter: setstartLabelWithIsOut
// takes a tender, setStartLabelWithIsOut does not. Mixing them up still compiles only if the
// argument count fits.
TEST(CarDetailHeader, PriceLineByOutAndTender) {
  struct Case {
    const char* name;
    bool isOut;
    const char* start;
    std::optional<const char*> tender;  // none: the line before bidding
    const char* text;
    std::vector<std::string> coloured;
  };
  // isOut picks the prefix, 起拍价 for false and 保留价 for true. The tenders "0", "0.00" and "abc" give
  // the same wording, so it is the numeric value that counts, with unreadable text taken as no
  // tender. "4.00" is printed with its decimals as given. Spaces matter: the not-tendered line has
  // one after the price, the tendered line has none.
  const Case cases[] = {
      {"before bidding", false, "3.50", std::nullopt, "起拍价：3.50万", {"3.50万"}},
      {"reserve before bidding", true, "3.50", std::nullopt, "保留价：3.50万", {"3.50万"}},
      {"no tender", false, "3.50", "0", "起拍价：3.50万 您未参与投标", {"3.50万"}},
      {"zero with decimals", false, "3.50", "0.00", "起拍价：3.50万 您未参与投标", {"3.50万"}},
      {"tender not a number", false, "3.50", "abc", "起拍价：3.50万 您未参与投标", {"3.50万"}},
      {"tendered", true, "3.50", "4.00", "保留价：3.50万您投标：4.00万", {"3.50万", "4.00万"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CarDetailInBiddingCell cell;
    // The optional keeps "no tender argument" apart from a tender of "0": the first leaves the
    // bare price, the second appends 您未参与投标.
    if (c.tender) {
      cell.setstartLabelWithIsOut(c.isOut, c.start, *c.tender);
    } else {
      cell.setStartLabelWithIsOut(c.isOut, c.start);
    }
    // This must stop the test on failure, because the colour check below dereferences the
    // attributed text.
    ASSERT_TRUE(cell.priceTitleLabel()->attributedText());
    EXPECT_EQ(cell.priceTitleLabel()->text(), c.text);
    EXPECT_EQ(colouredPieces(*cell.priceTitleLabel()->attributedText(), kOrange), c.coloured);
  }
}

TEST(CarDetailHeader, SummaryLineStartsWithTheCityAndColoursTheLevel) {
  CarDetailInBiddingCell live;
  live.setYearMileColorWithYear("13年上牌", "5.1万公里", "白色", "", "京A");
  // The city is the last argument but comes first in the line. The separator after the colour
  // stays even when the level is empty, hence the trailing space.
  EXPECT_EQ(live.yearMileColorLabel()->text(), "京A 13年上牌 5.1万公里 白色 ");
  EXPECT_FALSE(live.yearMileColorLabel()->attributedText()) << "an empty level leaves plain text";

  // The same cell is filled again, so this also checks that a cell that held plain text goes over
  // to attributed text.
  live.setYearMileColorWithYear("13年上牌", "5.1万公里", "白色", "B级", "京A");
  ASSERT_TRUE(live.yearMileColorLabel()->attributedText());
  // The level has its own orange, given as fractions. Its green part of 0.5 is not the 132 out of
  // 255 of kOrange, so the two constants cannot be exchanged here.
  EXPECT_EQ(colouredPieces(*live.yearMileColorLabel()->attributedText(), platform::Color{1, 0.5, 0, 1}),
            std::vector<std::string>{"B级"});

  CarDetailMyBoughtCell bought;
  bought.setYearMileColorWithYear("13年上牌", "5.1万公里", "白色", "", "京A");
  EXPECT_TRUE(bought.yearMileColorLabel()->attributedText()) << "the bought header always uses attributed text";
  // The button starts hidden and setting its title is what reveals it. The click handler is
  // installed while it is still hidden and has to survive that change.
  EXPECT_TRUE(bought.functionButton()->isHidden());
  int clicks = 0;
  bought.setButtonClicked([&clicks] { ++clicks; });
  bought.setFunctionButtonTitleWith("交付进度");
  EXPECT_FALSE(bought.functionButton()->isHidden());
  bought.functionButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_EQ(clicks, 1);
}

TEST(CarDetailHeader, PromotionBadge) {
  struct Case {
    const char* fee;
    bool lottery;
    bool shown;
    const char* text;
    const char* image;
  };
  // The lottery flag outranks the fee: "300" with a lottery shows the lottery text, and "0" with
  // one shows a badge that the fee alone would not. Fees are reformatted as numbers, so "500.50"
  // reads 500.5, and "", "0" and "0.00" all hide the badge.
  const Case cases[] = {
      {"0", false, false, "", ""},
      {"", false, false, "", ""},
      {"0.00", false, false, "", ""},
      {"500", false, true, "可用500", "promotionfee"},
      {"500.50", false, true, "可用500.5", "promotionfee"},
      {"0", true, true, "成交可抽奖", "bg_lottery"},
      {"300", true, true, "成交可抽奖", "bg_lottery"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fee) + (c.lottery ? " lottery" : ""));
    CarDetailInBiddingCell cell;
    cell.setPromotionFeeWithFee(c.fee, c.lottery);
    EXPECT_EQ(!cell.promotionBgView()->isHidden(), c.shown);
    EXPECT_EQ(!cell.promotionFeeLabel()->isHidden(), c.shown);
    // For a hidden badge the empty strings in the table are fillers and not expected values, so
    // text and image are left unchecked.
    if (!c.shown) continue;
    EXPECT_EQ(cell.promotionFeeLabel()->text(), c.text);
    EXPECT_EQ(cell.promotionBgView()->image()->name(), c.image);
  }
}

// Both cells get the same five arguments, so a rule changed in one of them and not in the other
// shows up here.
TEST(SaleServiceStatement, TransferRequirementByRelocationCityAndPlate) {
  struct Case {
    unsigned relocation;
    const char* vendorCity;
    const char* plate;
    unsigned transferType;
    const char* carCity;
    const char* statement;
    const char* centralised;
  };
  // Relocation 0 and 1 decide alone: 0 gives 必须本市 although transfer type 1 would say 外迁. With 2
  // the transfer type decides, 1 for 外迁 and 0 for 本市, provided city, plate and car city fit
  // together as 北京, 京, 京A or 天津, 津, 津B do. A foreign plate, "京AB" or 上海 falls back to 外迁或本市均可.
  // Transfer type 2 is the one row where the cells differ, the centralised one asking for
  // confirmation with 需确认.
  const Case cases[] = {
      {0, "北京", "京", 1, "京A", "必须本市", "必须本市"},
      {1, "北京", "京", 0, "京A", "必须外迁", "必须外迁"},
      {2, "北京", "京", 1, "京A", "外迁", "外迁"},
      {2, "北京", "京", 0, "京A", "本市", "本市"},
      {2, "北京", "京", 2, "京A", "外迁或本市均可", "需确认"},
      {2, "天津", "津", 1, "津B", "外迁", "外迁"},
      {2, "北京", "津", 1, "津A", "外迁或本市均可", "外迁或本市均可"},
      {2, "北京", "京", 1, "京AB", "外迁或本市均可", "外迁或本市均可"},
      {2, "上海", "沪", 1, "沪A", "外迁或本市均可", "外迁或本市均可"},
  };
  for (const auto& c : cases) {
    // Starting from a std::string makes the following + signs join text; two bare char pointers
    // could not be added.
    SCOPED_TRACE(std::string(c.vendorCity) + c.plate + c.carCity + std::to_string(c.relocation) +
                 std::to_string(c.transferType));
    SaleServiceStatementCell statement;
    statement.setTransferTypeLabelWith(c.relocation, c.vendorCity, c.plate, c.transferType, c.carCity);
    EXPECT_EQ(statement.contentLabel()->text(), c.statement);
    ImportantTipCellWithCentralizedPayment tips;
    tips.setTransferTypeLabelWith(c.relocation, c.vendorCity, c.plate, c.transferType, c.carCity);
    EXPECT_EQ(tips.transferTypeLabel()->text(), c.centralised);
  }
}

TEST(SaleServiceStatement, ContentSetters) {
  // The setters of this cell write into one shared contentLabel, so each call replaces the text
  // before it and has to be checked before the next call.
  SaleServiceStatementCell cell;
  cell.setSpecialItemWithArray({"有抵押", "需提档"});
  EXPECT_EQ(cell.contentLabel()->text(), "有抵押\n需提档");
  cell.setSpecialItemWithArray({});
  EXPECT_EQ(cell.contentLabel()->text(), "无");
  // The first row has both flags set and gets the seller's wording, so the first flag wins over
  // the agent flag.
  const std::tuple<bool, bool, const char*> intros[] = {{true, true, "此车按照卖家要求过户"},
                                                        {false, true, "此车由多凡特为您办理过户"},
                                                        {false, false, "此车需要您自行办理过户"}};
  for (const auto& [vuvizo, agent, text] : intros) {
    cell.setTransferIntroduceLabelWithIsVuvizo(vuvizo, agent);
    EXPECT_EQ(cell.contentLabel()->text(), text);
  }
  cell.setAddressLabelWithAddressString("北京市丰台区", true, "北京", 1, "京");
  EXPECT_EQ(cell.contentLabel()->text(), "北京市丰台区") << "the other arguments leave the address as it is";

  ImportantTipCellWithCentralizedPayment tips;
  tips.setSpecialItemWithArray({"有抵押", "需提档"});
  // Unlike the statement cell, this one ends the last item with a line break too.
  EXPECT_EQ(tips.specialItemLabel()->text(), "有抵押\n需提档\n");
  // The second argument decides first: when false, the address is dropped for 无要求. When true,
  // transfer type 1 with 北京 and 京 puts a fixed place name instead of the address, and transfer
  // type 0 keeps the address as passed.
  tips.setAddressLabelWithAddressString("北京市丰台区", false, "北京", 1, "京");
  EXPECT_EQ(tips.addressLabel()->text(), "无要求");
  tips.setAddressLabelWithAddressString("北京市丰台区", true, "北京", 1, "京");
  EXPECT_EQ(tips.addressLabel()->text(), "多凡特北京过户场地");
  tips.setAddressLabelWithAddressString("北京市丰台区", true, "北京", 0, "京");
  EXPECT_EQ(tips.addressLabel()->text(), "北京市丰台区");
}

TEST(ImportantTips, RelocationAndDeliveryWordings) {
  struct Case {
    unsigned relocation;
    const char* delivery;
    const char* relocationText;
    const char* deliveryText;
  };
  // An unknown relocation code such as 7 gives 无要求. For delivery, the positive numbers "1" and "3"
  // select the card payment wording, while "0", "-2", "" and the unreadable "x" share the offline
  // one.
  const Case cases[] = {{1, "1", "外迁过户", "pos机刷卡付款,上门自提"},
                        {0, "3", "本市过户", "pos机刷卡付款,上门自提"},
                        {2, "0", "本市或外迁均可", "线下付款/上门自提"},
                        {7, "", "无要求", "线下付款/上门自提"},
                        {0, "-2", "本市过户", "线下付款/上门自提"},
                        {0, "x", "本市过户", "线下付款/上门自提"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delivery);
    ImportantTipCellWithNonCentralizedPayment cell;
    // The first and last arguments are shown unchanged, so swapping neighbouring strings in this
    // long list would show up in the label checks below.
    cell.setPayTypeSelectWithType("全款", "无", c.relocation, c.delivery, "30天", "齐全", "B0123");
    EXPECT_EQ(cell.relocationLabel()->text(), c.relocationText);
    EXPECT_EQ(cell.deliveryTypeLabel()->text(), c.deliveryText);
    EXPECT_EQ(cell.payTypeSelectLabel()->text(), "全款");
    EXPECT_EQ(cell.publishNumLabel()->text(), "B0123");
  }
}

TEST(ReportRows, ClassLevelHeightsAndRowCountsByReportType) {
  // Position carries the meaning in this list: the repair row needs the entries at index 0 and
  // index 4, and the three between them do not affect it.
  const std::vector<std::string> five = {"l.jpg", "s.jpg", "o.jpg", "i.jpg", "r.jpg"};
  struct Case {
    long type;
    std::vector<std::string> images;
    int repairRows;
    int diagramRows;
    int noteRows;
    bool place;
  };
  // Types 0 and 2 show the repair, diagram and note rows, types 1 and 3 the viewing place instead.
  // The pictures influence the repair row alone: with "" as first or last entry, or a list too
  // short to reach index 4, it disappears while diagram and notes stay.
  const Case cases[] = {
      {0, five, 1, 1, 4, false},
      {1, five, 0, 0, 0, true},
      {2, five, 1, 1, 4, false},
      {3, five, 0, 0, 0, true},
      {0, {"l.jpg", "s.jpg", "o.jpg", "i.jpg", ""}, 0, 1, 4, false},
      {2, {"", "s.jpg", "o.jpg", "i.jpg", "r.jpg"}, 0, 1, 4, false},
      {2, {}, 0, 1, 4, false},                   // no list at all lacks both repair photos
      {0, {"l.jpg", "s.jpg"}, 0, 1, 4, false},   // a short list lacks the right photo
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", " + std::to_string(c.images.size()) + " pictures");
    EXPECT_EQ(BodyAndPainRepairImageCell::isShouldShow(c.type, c.images), c.repairRows);
    // A section without rows must have a header height of 0, otherwise an empty title band would
    // remain on the page. The same pairing is checked for the other sections.
    EXPECT_EQ(BodyAndPainRepairImageCell::headerHeightWithReportType(c.type, c.images), c.repairRows ? 45 : 0);
    EXPECT_EQ(DamageDiagramImageCell::isShouldShow(c.type), c.diagramRows);
    EXPECT_EQ(DamageDiagramImageCell::headerHeightWithReportType(c.type), c.diagramRows ? 45 : 0);
    EXPECT_EQ(SpecialNoteCell::isShouldShow(c.type), c.noteRows);
    EXPECT_EQ(SpecialNoteCell::headerHeightWithReportType(c.type), c.noteRows ? 45 : 0);
    EXPECT_EQ(CarGuideCell::isShouldShow(c.type), c.place);
    EXPECT_EQ(CarGuideCell::headerHeightWithReportType(c.type), c.place ? 45 : 0);
  }
  // These heights take no report type, so they hold for hidden sections too, where the row count
  // of 0 keeps them from being used.
  EXPECT_EQ(BodyAndPainRepairImageCell::cellHeight(), 227);
  EXPECT_EQ(DamageDiagramImageCell::cellHeight(), 228);
  EXPECT_EQ(CarGuideCell::cellHeight(), 284);
}

TEST(CarViewingPlace, StaticMapAddressWidthFollowsTheScreen) {
  // The width is twice the screen width less 60: 320 gives 640 - 60 = 580, 375 gives 690 and 414
  // gives 768.
  const std::pair<double, const char*> widths[] = {{320, "width=580&"}, {375, "width=690&"}, {414, "width=768&"}};
  for (const auto& [screen, width] : widths) {
    // The call passes latitude before longitude, but the address wants them the other way round,
    // so "39.9", "116.3" has to come out as markers=116.3,39.9.
    const std::string address = CarGuideCell::staticMapAddress("39.9", "116.3", screen);
    EXPECT_NE(address.find(std::string("/staticimage?") + width + "height=400&center=&markers=116.3,39.9&zoom=14"
                                                                  "&markerStyles=l&scale=3,,0xFF8400"),
              std::string::npos)
        << address;
  }
}

// Nothing is added to the base; the name gives the map tests a suite of their own with the page
// helpers.
class MapPageTest : public PageTestBase {};

TEST_F(MapPageTest, CentresOnThePlaceWithItsCalloutOpenAndLetsGoOnLeaving) {
  auto page = std::make_shared<MapViewController>();
  page->setLat("39.9");
  page->setLng("116.3");
  page->setMarketName("北京旧机动车交易市场");
  present(page);
  // This is a reference into the page, not a copy. It stays usable after the dismissal below
  // because the test still holds the page.
  const auto& map = page->mMapView();
  ASSERT_TRUE(map);
  EXPECT_EQ(map->zoomLevel(), 18);
  // Compared as floats, so a coordinate read from its text with float precision still passes; the
  // closest double to 39.9 is not demanded.
  EXPECT_FLOAT_EQ(static_cast<float>(map->centerCoordinate().latitude), 39.9f);
  EXPECT_FLOAT_EQ(static_cast<float>(map->centerCoordinate().longitude), 116.3f);
  ASSERT_EQ(map->annotations().size(), 1u);
  EXPECT_EQ(map->annotations()[0]->title, "看车地点:");
  EXPECT_EQ(map->annotations()[0]->subtitle, "北京旧机动车交易市场");
  EXPECT_EQ(map->selectedAnnotation(), map->annotations()[0]);
  EXPECT_TRUE(map->selectionAnimated());
  EXPECT_EQ(map->delegate(), page);
  EXPECT_EQ(page->title(), "地图");

  // Dismissing without animation and then running the queue lets the disappearance callbacks
  // finish, so the map's count and the delegate can be read. A delegate left in place would keep
  // the map tied to a page that is gone.
  page->dismissViewControllerAnimated(false);
  runUntilIdle();
  EXPECT_EQ(map->disappearCount(), 1);
  EXPECT_FALSE(map->delegate());
  std::string calls;
  // Joining the calls into one text lets a failure print the whole analytics log.
  for (const auto& call : services().analytics->callTexts()) calls += call + "\n";
  EXPECT_NE(calls.find("beginLogPageView(\"MapViewController\")"), std::string::npos) << calls;
  EXPECT_NE(calls.find("endLogPageView(\"MapViewController\")"), std::string::npos) << calls;
}

// Text that is no number and empty text both count as 0, and the page still opens with a map.
TEST_F(MapPageTest, CoordinatesThatAreNoNumbersCentreOnZero) {
  auto page = std::make_shared<MapViewController>();
  page->setLat("north");
  page->setLng("");
  present(page);
  EXPECT_EQ(page->mMapView()->centerCoordinate(), (platform::Coordinate{0, 0}));
}

TEST(SectionHeader, LookPicturesButton) {
  SectionTitleView header;
  int looks = 0;
  // The handler is installed before the touch, and exactly one look per touch is expected.
  header.setLookPicButtonClicked([&looks] { ++looks; });
  header.lookPicButton()->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_EQ(looks, 1);
  header.hideLookPicButton();
  EXPECT_TRUE(header.lookPicButton()->isHidden());
}

}  // namespace
}  // namespace app::test
