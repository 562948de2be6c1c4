// The catalogue requests' tokens and replies, the loader's overlay and hand-over, and the car
// choice page's lists, "all" rows, index column and panels.
#include <gtest/gtest.h>

#include "core/net/Signatures.h"
#include "tests/valuation/ValuationFixture.h"
#include "ui/NoInfoView.h"
#include "valuation/CarValuationSelectCarHandle.h"
#include "valuation/CarValuationSelectCarModelController.h"

namespace app::test {
namespace {

using platform::Json;
using platform::ScriptedReply;

// Builds a brand list of one group per letter, each holding a single brand, so a section number is
// also the brand's position: brandsReply(3) gives groups A, B and C with the brands A牌, B牌 and C牌
// and the ids 100 to 102. Letters come from adding to 'A', so more than 26 groups would run past
// Z.
Json brandsReply(int groups) {
  Json data = Json::array();
  for (int i = 0; i < groups; ++i) {
    const std::string letter(1, static_cast<char>('A' + i));
    data.push_back({{"letter", letter}, {"content", {{{"modelname", letter + "牌"}, {"modelid", 100 + i}}}}});
  }
  return {{"code", "1"}, {"data", data}};
}

// One group with one series. Tests that tap {0, 0} in the series panel, or count its groups, rely
// on there being exactly one here.
const Json kSeriesReply = {{"data",
                            {{{"modelname", "一汽-大众"},
                              {"content", {{{"serialid", 1001}, {"serialname", "速腾"}, {"carmodelid", 6001}}}}}}}};
// The trim id is a text, and the choice test expects the same text back as the last entry of
// picked_.
const Json kTrimReply = {{"data",
                          {{{"year", "2016款"},
                            {"content", {{{"fld_trimid", "100101"}, {"fld_trim", "速腾 2016款 1.6L 手动舒适型"}}}}}}}};

// A token depends only on the parts named in each case. Brands add nothing to the salt, series add
// the brand name, and trims add the series id but not the two names sent along with it.
TEST(CatalogueRequestTest, TokensFollowWhatEachRequestNames) {
  KDMCarModelAPI brandsA, brandsB;
  KDMCarSerialAPI vw, toyota;
  vw.modelname = "大众";
  toyota.modelname = "丰田";
  KDMCarSerialtrimAPI trims;
  trims.serialid = "1001";
  trims.serialname = "速腾";
  trims.modelname = "大众";
  struct Case {
    const char* name;
    KDMParams params;
    std::string token;
  } cases[] = {
      {"brands: the salt alone", brandsA.params(), saltedToken({})},
      {"series: the brand name in UTF-8", vw.params(), saltedToken({"大众"})},
      {"trims: the series id", trims.params(), saltedToken({"1001"})},
  };
  for (const auto& c : cases) EXPECT_EQ(*c.params.at("token").text(), c.token) << c.name;
  // Two separate brand requests must agree, so nothing that belongs to one instance may enter the
  // token. The next check is the opposite: different brand names must give different tokens.
  EXPECT_EQ(brandsA.token(), brandsB.token());
  EXPECT_NE(*vw.params().at("token").text(), *toyota.params().at("token").text());
  // The names stay out of the trim token, yet they still have to travel as parameters.
  EXPECT_EQ(*trims.params().at("serialname").text(), "速腾");
  EXPECT_EQ(*trims.params().at("modelname").text(), "大众");
}

// The rows column gives one number per group that should survive. {2, 1} is two groups with two
// brands and one, {} is no group at all, and {0} is one group that is kept although it has no
// brands, while the text and the number beside it are dropped.
TEST(CatalogueRequestTest, RepliesKeepServerOrderAndReadBadDataAsEmpty) {
  struct Case {
    const char* name;
    Json reply;
    std::vector<std::size_t> rows;  // rows per group
  } cases[] = {
      {"groups", {{"data", {{{"letter", "B"}, {"content", {{{"modelname", "宝马"}}, {{"modelname", "奔驰"}}}}},
                            {{"letter", "A"}, {"content", {{{"modelname", "奥迪"}}}}}}}},
       {2, 1}},
      {"data an object", {{"data", {{"letter", "A"}}}}, {}},
      {"data a text", {{"data", "[]"}}, {}},
      {"no data", Json::object(), {}},
      {"a group without content, entries that are no groups", {{"data", {{{"letter", "A"}}, "B", 3}}}, {0}},
  };
  for (const auto& c : cases) {
    KDMCarModelResponse reply;
    reply.initWithDictionary(c.reply);
    // This has to stop the test on a mismatch, because the loop below indexes the parsed array by
    // the expected count.
    ASSERT_EQ(reply.carSetModelArray.size(), c.rows.size()) << c.name;
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(reply.carSetModelArray[i]->content.size(), c.rows[i]) << c.name;
  }
  // The first case sends B before A, so a reader that sorted the groups by letter would fail here.
  KDMCarModelResponse ordered;
  ordered.initWithDictionary(cases[0].reply);
  EXPECT_EQ(ordered.carSetModelArray[0]->letter, "B");
  EXPECT_EQ(ordered.carSetModelArray[0]->content[1]->modelname, "奔驰");
}

class CatalogueLoaderTest : public ValuationTest {};

TEST_F(CatalogueLoaderTest, AFailureShowsTheNetworkTextAndHandsOverNothing) {
  auto handle = std::make_shared<CarValuationSelectCarHandle>(*root_);
  int calls = 0;
  // Starts as true so that the later false can only come from the block having run with a null
  // reply.
  bool gotReply = true;
  handle->carModelDataBlock = [&](const std::shared_ptr<KDMNetworkResponseBase>& reply) {
    ++calls;
    gotReply = reply != nullptr;
  };
  http().replyTo("getmodels", ScriptedReply::failure(platform::HttpError::Kind::CannotConnect));
  handle->startRequestCarModel();
  // Looked up before the clock moves, while the request is still open; the failure arrives during
  // the advance that follows and puts its own text up.
  EXPECT_TRUE(driver_->findByText("努力加载中..."));
  advance(0.1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(gotReply);
  EXPECT_TRUE(driver_->findByText("网络不给力呀"));

  // Without a block the failure still shows, and nothing else runs.
  handle->carModelDataBlock = nullptr;
  handle->startRequestCarModel();
  advance(0.1);
  EXPECT_EQ(calls, 1);
}

TEST_F(CatalogueLoaderTest, AfterCancelNoBlockRuns) {
  auto handle = std::make_shared<CarValuationSelectCarHandle>(*root_);
  int calls = 0;
  handle->carSerialDataBlock = [&](const std::shared_ptr<KDMNetworkResponseBase>&) { ++calls; };
  // The reply is held back for one second, so the cancel comes while it is still pending.
  // Advancing two seconds then passes the moment at which the block would have run.
  http().replyTo("getmodelserials", ScriptedReply::withBody(kSeriesReply.dump()).after(1));
  handle->modelname = "大众";
  handle->startRequestWithApiType(CarValuationSelectCarHandle::kCarSerials);
  handle->cancleRequest();
  advance(2);
  EXPECT_EQ(calls, 0);
  // Cancelling does not undo the sending: the request is still on record. Comparing the whole
  // field set also proves that nothing besides the brand name and its token was sent.
  auto sent = http().lastRequest("getmodelserials");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->request.fields, (platform::HttpFields{{"modelname", "大众"}, {"token", saltedToken({"大众"})}}));
}

class CarChoicePageTest : public ValuationTest {
 protected:
  using ValuationTest::ValuationTest;
  // Scripts all three replies before the page exists, since the page asks for its brands once it
  // is shown, then gives the page both callbacks and lets a second pass for loading. With allRows
  // the page works in brand and series mode and reports through the second callback, otherwise
  // through the first.
  std::shared_ptr<CarValuationSelectCarModelController> open(bool allRows, const Json& brands) {
    http().replyTo("getmodels", ScriptedReply::withBody(brands.dump()));
    http().replyTo("getmodelserials", ScriptedReply::withBody(kSeriesReply.dump()));
    http().replyTo("getserialtrims", ScriptedReply::withBody(kTrimReply.dump()));
    auto page = std::make_shared<CarValuationSelectCarModelController>();
    page->setIsGuessYoulike(allRows);
    page->setCarModelBlock([this](auto brand, auto series, auto trim) {
      picked_ = {brand->modelname.value_or(""), series->serialname.value_or(""), trim->fld_trimid.value_or("")};
    });
    // A null brand or series means an "all" row was chosen and is recorded as "(all)", which keeps
    // it apart from an entry that merely lacks a name and is recorded as an empty text.
    page->setGuessYoulikeCarBlock([this](auto brand, auto series) {
      picked_ = {brand ? brand->modelname.value_or("") : "(all)", series ? series->serialname.value_or("") : "(all)", ""};
    });
    // The page is pushed on top of another one so that it has somewhere to return to when it
    // closes itself.
    auto opener = std::make_shared<platform::ViewController>();
    show(opener);
    nav_->pushViewController(page, false);
    advance(1);
    return page;
  }
  std::vector<std::string> picked_;
};

TEST_F(CarChoicePageTest, ChoosesBrandSeriesAndTrimThroughThePanels) {
  auto page = open(false, brandsReply(3));
  ASSERT_EQ(page->pyCarModelArray(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(page->carSerialTableLeadSpaceContraint(), 320 + 45);
  // Section 1 is B because this mode has no "#" group in front. The series panel's leading space
  // drops from 365 to 77 once the choice has been handled and the clock has moved on.
  ASSERT_TRUE(page->mainTableView()->tapRowAtIndexPath({1, 0}));
  advance(1);
  EXPECT_EQ(page->carSerialTableLeadSpaceContraint(), 77);
  ASSERT_EQ(page->carSerialDataArray().size(), 1u);
  ASSERT_TRUE(page->carModelSerialTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  EXPECT_EQ(page->carSerialTrimTableLaedSpaceContraint(), 0);
  ASSERT_TRUE(page->carSerialTrimTableView()->tapRowAtIndexPath({0, 0}));
  EXPECT_EQ(picked_, (std::vector<std::string>{"B牌", "速腾", "100101"}));

  // The chosen brand again only shows its panel: no second series request.
  const auto asked = http().requests().size();
  // The request count was taken just before this tap, so any further request, not only one for
  // series, would fail the comparison.
  ASSERT_TRUE(page->mainTableView()->tapRowAtIndexPath({1, 0}));
  advance(1);
  EXPECT_EQ(http().requests().size(), asked);
}

TEST_F(CarChoicePageTest, AllRowsComeOnlyInBrandAndSeriesModeAndOnlyWithAReply) {
  auto page = open(true, brandsReply(2));
  ASSERT_EQ(page->pyCarModelArray(), (std::vector<std::string>{"#", "A", "B"}));
  EXPECT_EQ(page->carModelDataArray()[0]->content[0]->modelname, "全部品牌");
  // The "#" group takes section 0 and moves A to section 1. The series list is shifted the same
  // way: its two groups are the "all" group and the single one from the reply, so {0, 0} there is
  // the "all" row.
  ASSERT_TRUE(page->mainTableView()->tapRowAtIndexPath({1, 0}));
  advance(1);
  ASSERT_EQ(page->carSerialDataArray().size(), 2u);
  EXPECT_EQ(page->carSerialDataArray()[0]->content[0]->serialname, "全部车系");
  ASSERT_TRUE(page->carModelSerialTableView()->tapRowAtIndexPath({0, 0}));
  EXPECT_EQ(picked_, (std::vector<std::string>{"A牌", "(all)", ""}));
  advance(1);
  EXPECT_NE(top(), page);  // it closed itself

  // A failed brand load: no "all" group, the retry state instead.
  http().replyTo("getmodels", ScriptedReply::failure(platform::HttpError::Kind::TimedOut));
  auto failed = std::make_shared<CarValuationSelectCarModelController>();
  failed->setIsGuessYoulike(true);
  nav_->pushViewController(failed, false);
  advance(1);
  EXPECT_TRUE(failed->carModelDataArray().empty());
  EXPECT_TRUE(failed->mainTableView()->viewWithTag(kNoInfoButtonTag));
  EXPECT_TRUE(failed->indexTableView()->isHidden());
}

// One tap on the "all" brands row finishes the choice: both the brand and the series come back
// null, with no series step in between.
TEST_F(CarChoicePageTest, TheAllBrandsRowHandsBackNothingAndCloses) {
  auto page = open(true, brandsReply(1));
  ASSERT_TRUE(page->mainTableView()->tapRowAtIndexPath({0, 0}));
  EXPECT_EQ(picked_, (std::vector<std::string>{"(all)", "(all)", ""}));
}

TEST_F(CarChoicePageTest, ABrandWithoutANameAsksForNoSeries) {
  Json brands = {{"data", {{{"letter", "A"}, {"content", {{{"modelid", 1}}}}}}}};
  auto page = open(false, brands);
  // The brand has an id but no name, and the series request is made from the name. The tap
  // therefore sends nothing, and the series panel shows its no-info button instead.
  ASSERT_TRUE(page->mainTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  EXPECT_FALSE(http().lastRequest("getmodelserials"));
  EXPECT_TRUE(page->carModelSerialTableView()->viewWithTag(kNoInfoButtonTag));
}

// The trim panel slides over the whole page: nothing beneath may show through it or its rows.
TEST_F(CarChoicePageTest, TheTrimPanelInSightIsOpaqueAndCoversThePage) {
  auto page = open(false, brandsReply(3));
  ASSERT_TRUE(page->mainTableView()->tapRowAtIndexPath({1, 0}));
  advance(1);
  ASSERT_TRUE(page->carModelSerialTableView()->tapRowAtIndexPath({0, 0}));
  advance(1);
  const auto& trims = page->carSerialTrimTableView();
  ASSERT_EQ(trims->superview(), page->view());
  // Later subviews are drawn over earlier ones, so being last puts the panel in front of
  // everything else on the page.
  EXPECT_EQ(page->view()->subviews().back(), trims) << "above the brands, the index and the series";
  EXPECT_EQ(trims->frame(), page->view()->bounds());
  ASSERT_TRUE(trims->backgroundColor());
  EXPECT_EQ(trims->backgroundColor()->alpha, 1);
  auto row = trims->visibleCellAt({0, 0});
  ASSERT_TRUE(row);
  // A row without a background colour counts as clear, which is fine because the opaque panel lies
  // behind it. Only an alpha between 0 and 1 fails.
  const auto rowColour = row->backgroundColor().value_or(platform::Color::clear());
  EXPECT_TRUE(rowColour.alpha == 1 || rowColour.alpha == 0) << "a row is opaque or shows the opaque panel";
}

class IndexColumnTest : public CarChoicePageTest {
 protected:
  IndexColumnTest() : CarChoicePageTest(480) {}
};

TEST_F(IndexColumnTest, IsCentredWhenItsEntriesLeaveRoom) {
  // The page is 480 − 64 points high: 20 entries of 18 points leave room, 25 do not.
  const double height = 480 - 64;
  auto page = open(false, brandsReply(20));
  ASSERT_DOUBLE_EQ(page->view()->bounds().height(), height);
  // With 20 entries this is (416 − 10 − 360) / 2 = 23 points above and below. With 25 entries the
  // column would need 450 points, more than the page has, so the constraint keeps its 10.
  EXPECT_DOUBLE_EQ(page->carIndexTopConstraint(), (height - 10 - 18 * 20) / 2);
  EXPECT_DOUBLE_EQ(page->carIndexBottomConstraint(), (height - 10 - 18 * 20) / 2);
  EXPECT_DOUBLE_EQ(page->indexTableView()->layer().cornerRadius(), 9.5);

  auto crowded = open(false, brandsReply(25));
  EXPECT_DOUBLE_EQ(crowded->carIndexTopConstraint(), 10);  // left as laid out
  // A tap on an index entry brings its group to the top.
  ASSERT_TRUE(crowded->indexTableView());
  // The index column has one section with a row per letter, so row 3 stands for section 3 of the
  // brand table. Enough groups follow it for the table to scroll that section right to the top.
  ASSERT_TRUE(crowded->indexTableView()->tapRowAtIndexPath({0, 3}));
  auto first = crowded->mainTableView()->indexPathsForVisibleRows();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front().section, 3);
}

// Each entry of the index column shows its letter whole, in a label 19 points wide.
TEST_F(IndexColumnTest, EntriesShowTheirLettersWhole) {
  auto page = open(false, brandsReply(5));
  ASSERT_FALSE(page->indexTableView()->isHidden());
  for (int row = 0; row < 5; ++row) {
    const std::string letter(1, static_cast<char>('A' + row));
    auto cell = std::dynamic_pointer_cast<platform::TableViewCell>(page->indexTableView()->visibleCellAt({0, row}));
    ASSERT_TRUE(cell) << letter;
    std::shared_ptr<platform::Label> shown;
    // The label is found by its visible text rather than by its position in the cell, so hidden
    // labels and other subviews do not matter.
    for (auto& view : cell->contentView()->subviews()) {
      auto label = std::dynamic_pointer_cast<platform::Label>(view);
      if (label && !label->isHidden() && label->text() == letter) shown = label;
    }
    ASSERT_TRUE(shown) << letter;
    EXPECT_EQ(shown->frame().size.width, 19) << letter;
    EXPECT_EQ(shown->frame().size.height, 20) << letter;
    // Measured with ample room, the label reports the width its letter needs; a frame at least
    // that wide means the letter is not cut short.
    EXPECT_GE(shown->frame().size.width, shown->sizeThatFits({1000, 1000}).width) << letter;
    // Only the first entry's label is set 5 points down; the others start at the top of their
    // cells.
    EXPECT_EQ(shown->frame().origin.y, row == 0 ? 5 : 0) << letter;
  }
}

}  // namespace
}  // namespace app::test
