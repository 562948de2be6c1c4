// The charge rules: the rows built for each kind of seller city (golden tables), the styled
// ranges, the notes' line break, and the page that asks once and fails silently.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "money/BlankModel.h"
#include "money/ChargeRuleSheetCell.h"
#include "money/ChargeRulesAndTranferInstructionController.h"
#include "money/ChargeRulesTranferFeeHandleModel.h"
#include "money/LineModel.h"
#include "tests/money/MoneyFixture.h"

namespace app::test {
namespace {

using nlohmann::json;
using Rows = ChargeRulesTranferFeeHandleModel::Rows;

// The same colour marks amounts in every kind of row, so orange() can find them by comparing with
// it.
const platform::Color kOrange = platform::Color::rgb(255, 132, 0);

// Bounds are in yuan and shown in units of ten thousand, so 50000 reads 5.00万. The fee is raw JSON
// because some tests need it as text and others as a number: "300" and 300.0 are told apart in
// some rules and equal in others.
json rule(int bargin, int charge, int mainCity, double lower, double high, json fee, double rate = 0) {
  return {{"barginFeeType", bargin}, {"chargeFeeType", charge}, {"mainCityType", mainCity},
          {"lowerNumber", lower},    {"highNumber", high},      {"transferFee", fee},
          {"premiumRate", rate}};
}

// An absent city or note leaves its key out of the data, which is a different input from an empty
// text. The model is filled from JSON, so decoding is tested along with the builder.
std::shared_ptr<ChargeRulesBaseModel> rules(std::optional<std::string> city, json list,
                                            std::optional<std::string> attention = "注意：成交后不退。") {
  json data = {{"auctionFeeRuleList", list}};
  if (city) data["sellerCityName"] = *city;
  if (attention) data["feeRuleAttention"] = *attention;
  auto model = std::make_shared<ChargeRulesBaseModel>();
  model->reflectDataFromJsonObject(data);
  return model;
}

// "line", "blank", "t<type>:<text>", "[left|right]" with "*" for a bottom row.
std::vector<std::string> describe(const Rows& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    if (std::dynamic_pointer_cast<LineModel>(row)) {
      out.push_back("line");
    } else if (std::dynamic_pointer_cast<BlankModel>(row)) {
      out.push_back("blank");
    } else if (auto text = std::dynamic_pointer_cast<StringModel>(row)) {
      out.push_back("t" + std::to_string(text->stringType()) + ":" + text->content().value_or("<none>"));
    } else if (auto sheet = std::dynamic_pointer_cast<SheetModel>(row)) {
      out.push_back("[" + sheet->leftSheetContent->content().value_or("") + "|" +
                    sheet->rightSheetContent->content().value_or("") + "]" + (sheet->isBottom ? "*" : ""));
    } else {
      out.push_back("?");
    }
  }
  return out;
}

// Runs the whole builder with the usual car facts and flattens its single section. Tests that need
// the section name, the styles or other facts use the builder directly.
std::vector<std::string> build(const std::shared_ptr<ChargeRulesBaseModel>& model, bool agent,
                               std::string selfPayFee = "800") {
  ChargeRulesTranferFeeHandleModel builder;
  builder.isAgentTransfer = agent;
  builder.selfPayFee = selfPayFee;
  builder.carSourceType = "0";
  auto sections = builder.sortChargeRulesAndTranferFeeWithResponse(model);
  // This is an expectation and not an assertion because the function returns a value, which a
  // fatal assertion does not allow. The line below therefore guards against indexing an empty
  // list.
  EXPECT_EQ(sections.size(), 1u);
  return sections.empty() ? std::vector<std::string>{} : describe(sections[0]->sectionArray);
}

// The orange stretches of a paragraph, as "location+length".
std::vector<std::string> orange(const StringModel& model) {
  std::vector<std::string> out;
  for (const auto& run : model.contentAttributedString()->runs()) {
    if (run.attributes.color == kOrange) {
      out.push_back(std::to_string(run.range.location) + "+" + std::to_string(run.range.length));
    }
  }
  return out;
}

// This tip appears when the car is not a product and its source type is not 2.
const char kTip[] = "t1:请仔细阅读以下收费规则，交易成功后系统会从您的保证金中扣除交易佣金。";
// The break after the mark is put in by the builder; the text that rules() passes by default has
// none.
const char kNotes[] = "t0:注意：\n成交后不退。";

// Without rules the commission part leaves no title, so two lines follow the tip directly. The
// delivery part depends on who transfers the car: the buyer's own transfer shows selfPayFee, while
// the other path in Hangzhou leaves only the surcharge note.
TEST(ChargeRulesBuilderTest, EmptyListNotTransferredByTheMarketplace) {
  EXPECT_EQ(build(rules("北京", json::array()), false),
            (std::vector<std::string>{kTip, "line", "line", "blank", "line", "t2:北京地区交付服务费",
                                      "t4:买家自行过户的车：收取交付服务费800元。", kNotes, "line"}));
  EXPECT_EQ(build(rules("杭州", json::array()), true),
            (std::vector<std::string>{kTip, "line", "line", "blank", "line", "t0:车款*X%：表示公户车需外加的税费。",
                                      kNotes, "line"}));
}

// The commission sentence needs no city, so the 500 still shows, under a title that merely lacks
// the name. The delivery rule's 300 appears nowhere, because the form of those rows is chosen by
// city.
TEST(ChargeRulesBuilderTest, NoCityNoDeliveryRows) {
  // The builder is used directly here because the section's name is checked as well, and build()
  // returns only the rows.
  ChargeRulesTranferFeeHandleModel builder;
  builder.isAgentTransfer = true;
  auto sections = builder.sortChargeRulesAndTranferFeeWithResponse(
      rules(std::nullopt, json::array({rule(1, 2, 1, 0, 9990000, "500"), rule(2, 2, 1, 0, 9990000, "300")})));
  EXPECT_EQ(sections[0]->sectionName->content(), "收费规则");
  EXPECT_EQ(describe(sections[0]->sectionArray),
            (std::vector<std::string>{kTip, "line", "t2:地区交易佣金", "t3:多凡特收取交易佣金500元。", "line", "blank",
                                      "line", "t2:地区交付服务费", "t4:多凡特代办过户的车:", kNotes, "line"}));
}

// The same pair of fees gives two results. As commissions, 300 and 300.0 differ as texts and make
// a table; as delivery fees they are equal numbers and make one sentence. A high number of 9990000
// is written as 以上, with no upper bound.
TEST(ChargeRulesBuilderTest, SixCitiesCompareDeliveryFeesAsNumbersAndCommissionsAsTexts) {
  EXPECT_EQ(build(rules("上海", json::array({rule(1, 2, 1, 0, 50000, "300"), rule(1, 3, 1, 50000, 9990000, "300.0"),
                                             rule(2, 2, 1, 0, 9990000, "300"), rule(2, 3, 1, 0, 9990000, 300.0)})),
                  true),
            (std::vector<std::string>{kTip, "line", "t2:上海地区交易佣金", "[车款|交易佣金]", "[0.00(含)万~5.00万|300元]",
                                      "[5.00(含)万以上|300.0元]*", "line", "blank", "line", "t2:上海地区交付服务费",
                                      "t4:多凡特代办过户的车:", "t4:多凡特收取交付服务费300元。", kNotes, "line"}));
  // Three rules with one fee, or two that differ, make the table by account type.
  EXPECT_EQ(build(rules("深圳", json::array({rule(2, 2, 1, 0, 1, "200"), rule(2, 3, 1, 0, 1, "200"),
                                             rule(2, 1, 1, 0, 1, "200")})),
                  true),
            (std::vector<std::string>{kTip, "line", "line", "blank", "line", "t2:深圳地区交付服务费",
                                      "t4:多凡特代办过户的车:", "[车辆类型|交付服务费]", "[公户|200元]", "[私户|200元]*",
                                      "[error|200元]", kNotes, "line"}));
  // The first rule's fee is the one written: abc counts as 0 for the comparison and so equals the
  // second rule's 0, yet the sentence shows its text unchanged.
  EXPECT_EQ(build(rules("武汉", json::array({rule(1, 2, 1, 0, 1, "400"), rule(1, 3, 1, 0, 1, "400"),
                                             rule(2, 3, 1, 0, 1, "abc"), rule(2, 2, 1, 0, 1, "0")})),
                  true),
            (std::vector<std::string>{kTip, "line", "t2:武汉地区交易佣金", "t3:多凡特收取交易佣金400元。", "line", "blank",
                                      "line", "t2:武汉地区交付服务费", "t4:多凡特代办过户的车:",
                                      "t4:多凡特收取交付服务费abc元。", kNotes, "line"}))
      << "two commissions with one fee text are one sentence; a fee that is no number counts as 0";
}

// The three rules share one charge type, so a table by account type could not tell them apart.
// Here the price bounds label the rows: 100000 gives 10.00万 and 500000 gives 50.00万.
TEST(ChargeRulesBuilderTest, TianjinTellsDeliveryByPriceTiers) {
  EXPECT_EQ(build(rules("天津", json::array({rule(2, 2, 1, 0, 100000, "200"), rule(2, 2, 1, 100000, 500000, "400"),
                                             rule(2, 2, 1, 500000, 9990000, "600")})),
                  true),
            (std::vector<std::string>{kTip, "line", "line", "blank", "line", "t2:天津地区交付服务费",
                                      "t4:多凡特代办过户的车:", "[车款|交付服务费]", "[0.00(含)万~10.00万|200元]",
                                      "[10.00(含)万~50.00万|400元]", "[50.00(含)万以上|600元]*", kNotes, "line"}));
}

// Only delivery rules with main city type 9 and charge type 2 or 3 survive, which drops the 900
// and the 50. The commission of 600 has main city type 1 and stays. A rate of 0.015 is shown as
// 1.5%, and a rate of 0 adds nothing to the fee.
TEST(ChargeRulesBuilderTest, HangzhouFiltersRulesAndShowsRates) {
  EXPECT_EQ(build(rules("杭州", json::array({rule(1, 2, 1, 0, 9990000, "600"), rule(2, 3, 9, 0, 1, "200"),
                                             rule(2, 2, 9, 0, 1, "300", 0.015), rule(2, 2, 1, 0, 1, "900"),
                                             rule(2, 1, 9, 0, 1, "50")})),
                  true),
            (std::vector<std::string>{kTip, "line", "t2:杭州地区交易佣金", "t3:多凡特收取交易佣金600元。", "line", "blank",
                                      "line", "t2:杭州地区交付服务费", "t4:多凡特代办过户的车:", "[车辆类型|交付服务费]",
                                      "[私户|200元]*", "[公户|300+车款*1.5%元]",
                                      "t0:车款*X%：表示公户车需外加的税费。", kNotes, "line"}))
      << "a private rule before a company one is still a bottom row";
  // Elsewhere the same non-Hangzhou rule counts, and a city outside every table gets no rows.
  EXPECT_EQ(build(rules("西安", json::array({rule(2, 2, 1, 0, 1, "350")})), true),
            (std::vector<std::string>{kTip, "line", "line", "blank", "line", "t2:西安地区交付服务费",
                                      "t4:多凡特代办过户的车:", kNotes, "line"}));
}

// Both rules hold the same values, so a comparison by value could not tell which is last. Only the
// second may get the bottom mark. Being last does not change the wording: a high number of 1 still
// prints as an upper bound of 0.00万.
TEST(ChargeRulesBuilderTest, TheLastTierIsFoundByIdentity) {
  ChargeRulesTranferFeeHandleModel builder;
  auto model = rules("天津", json::array({rule(2, 2, 1, 0, 1, "1"), rule(2, 2, 1, 0, 1, "1")}));
  auto sheets = describe(builder.getSheetModelsFromArray(model->auctionFeeRuleList));
  EXPECT_EQ(sheets, (std::vector<std::string>{"[0.00(含)万~0.00万|1元]", "[0.00(含)万~0.00万|1元]*"}));
}

// One builder serves all three checks, which works because the tip is made from the fields as they
// stand at each call.
TEST(ChargeRulesBuilderTest, IntroTipByCarKind) {
  ChargeRulesTranferFeeHandleModel builder;
  builder.isProductType = true;
  EXPECT_EQ(describe(builder.getChargeRulesTitleAndTips()),
            std::vector<std::string>{"t1:请仔细阅读以下收费规则，车辆成交后会将以下费用计入应付总计金额中。"});
  builder.isProductType = false;
  builder.carSourceType = "2";
  EXPECT_EQ(describe(builder.getChargeRulesTitleAndTips()),
            std::vector<std::string>{
                "t1:请仔细阅读以下收费规则，车辆成交后，交易佣金将计入应付总计金额中，和车价一起通过POS机刷卡支付。"});
  // An absent source type gives the same tip as type 0 does elsewhere.
  builder.carSourceType = std::nullopt;
  EXPECT_EQ(describe(builder.getChargeRulesTitleAndTips()), std::vector<std::string>{kTip});
}

// The texts are mostly Chinese, at three UTF-8 bytes a character, so byte offsets would be far
// off: nine characters stand before the 500, which is position 9 but byte 27.
TEST(ChargeRulesBuilderTest, AmountsAreOrangeByUtf16Position) {
  ChargeRulesTranferFeeHandleModel builder;
  builder.isAgentTransfer = false;
  builder.selfPayFee = "1,500";
  auto section = builder.sortChargeRulesAndTranferFeeWithResponse(
      rules("北京", json::array({rule(1, 2, 1, 0, 1, "500"), rule(2, 2, 9, 0, 1, "300", 0.0125)})))[0];
  // With one commission rule the rows run tip, line, title, sentence, line, blank, line, title,
  // sentence. That puts the commission at index 3 and the buyer's own fee at 8.
  auto commission = std::dynamic_pointer_cast<StringModel>(section->sectionArray[3]);
  auto selfPay = std::dynamic_pointer_cast<StringModel>(section->sectionArray[8]);
  ASSERT_TRUE(commission && selfPay);
  EXPECT_EQ(orange(*commission), std::vector<std::string>{"9+3"});
  // Sixteen characters come before the fee, and 1,500 is five long: the comma is kept and coloured
  // as part of the amount.
  EXPECT_EQ(orange(*selfPay), std::vector<std::string>{"16+5"});
  EXPECT_EQ(selfPay->contentAttributedString()->attributesAt(16).font, platform::Font::system(16));

  // A fresh builder has no chargeModel and therefore no city. Calling the delivery step directly
  // needs that field set first, as is done below before the second call.
  ChargeRulesTranferFeeHandleModel hangzhou;
  auto rows = hangzhou.sortDealFeeWithDealArray({});
  EXPECT_TRUE(rows.empty()) << "no city";
  auto model = rules("杭州", json::array({rule(2, 2, 9, 0, 1, "300", 0.0125)}));
  hangzhou.chargeModel = model;
  auto table = hangzhou.sortDealFeeWithDealArray(model->auctionFeeRuleList);
  // Index 1 passes over the one row that stands before the fee row.
  auto row = std::dynamic_pointer_cast<SheetModel>(table.at(1));
  ASSERT_TRUE(row);
  // A rate of 0.0125 is 1.25 percent. Rounding half to even would print 1.2, so this value shows
  // which rounding is used.
  EXPECT_EQ(row->rightSheetContent->content(), "300+车款*1.3%元") << "1.25 rounds half away from zero";
  // Two separate stretches are coloured: the 300 at the start and 1.3% at position 7, with its
  // percent sign. The words between them and the unit at the end are not.
  EXPECT_EQ(orange(*row->rightSheetContent), (std::vector<std::string>{"0+3", "7+4"}));
}

// The position of the first mark decides. At 0 or 3 the text gets its break, at 7 it stays as it
// is. Once the first mark qualifies, later ones break as well, as the doubled case shows.
TEST(ChargeRulesBuilderTest, NotesBreakAfterTheirMarkNearTheStartOnly) {
  struct Case {
    std::optional<std::string> attention;
    const char* shown;
  };
  // The mark includes its colon, so 注意 alone is left untouched. An absent note and an empty one
  // both give an empty row, not a row fewer.
  const std::vector<Case> cases = {
      {"注意：成交后不退。", "注意：\n成交后不退。"},
      {"注意：", "注意：\n"},
      {"注意", "注意"},
      {"", ""},
      {std::nullopt, ""},
      {"请您注意：成交后不退。", "请您注意：\n成交后不退。"},
      {"成交后不退，请注意：保证金", "成交后不退，请注意：保证金"},
      {"注意：注意：两次", "注意：\n注意：\n两次"},
  };
  for (const auto& c : cases) {
    ChargeRulesTranferFeeHandleModel builder;
    builder.isAgentTransfer = true;
    auto rows = builder.sortChargeRulesAndTranferFeeWithResponse(rules("西安", json::array(), c.attention))[0]
                    ->sectionArray;
    // The notes stand just before the closing line, so counting from the end finds them whatever
    // comes earlier.
    auto notes = std::dynamic_pointer_cast<StringModel>(rows.at(rows.size() - 2));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->content(), c.shown) << c.attention.value_or("<none>");
    // An empty text has no character at position 0 whose attributes could be read.
    if (!notes->content()->empty()) {
      const auto paragraph = notes->contentAttributedString()->attributesAt(0).paragraph;
      ASSERT_TRUE(paragraph);
      EXPECT_EQ(paragraph->lineSpacing, 2);
      EXPECT_EQ(paragraph->paragraphSpacingBefore, 0);
    }
  }
}

// These tests drive the real page over scripted replies. The builder's rows are covered above, so
// here it is the request, the row count, the heights and the failure handling that matter.
class ChargeRulesPageTest : public MoneyTest {
 protected:
  // All facts are set before show(), because showing the page sends the request with them. Each
  // call makes a new page, so a test can open several in turn and count one request for each.
  std::shared_ptr<ChargeRulesAndTranferInstructionController> open(const char* publishid = "30001",
                                                                  bool agent = true) {
    page_ = std::make_shared<ChargeRulesAndTranferInstructionController>();
    page_->setTvaid("T1");
    page_->setIsProductType(false);
    page_->setIsAgentTransfer(agent);
    page_->setSelfPayFee("800");
    page_->setCarSourceType("0");
    page_->setPublishid(publishid);
    show(page_);
    return page_;
  }
  // Reads the latest page that was opened; page_ must be set first.
  int rows() { return page_->numberOfRowsInSection(*page_->maintableView(), 0); }
  // Holding the page here keeps it alive after it leaves the window, which the cancelling test
  // depends on.
  std::shared_ptr<ChargeRulesAndTranferInstructionController> page_;
};

TEST_F(ChargeRulesPageTest, AsksForTheCarsRulesAndShowsTheirRows) {
  reply("GetCostRule.ashx", {{"result", "0"},
                             {"data", {{"sellerCityName", "天津"},
                                       {"feeRuleAttention", "注意：成交后不退。"},
                                       {"auctionFeeRuleList", json::array({rule(2, 2, 1, 0, 100000, "200"),
                                                                           rule(2, 2, 1, 100000, 9990000, "400")})}}}});
  open();
  EXPECT_EQ(page_->title(), "朗悦捷通收费规则说明");
  auto request = client_->lastRequest("ChannelData/GetCostRule.ashx");
  ASSERT_TRUE(request);
  EXPECT_EQ(field(*request, "sessionid"), kSessionId);
  // The car's facts travel as JSON text inside a single form field, so they are parsed before
  // comparing and the order of keys does not matter.
  EXPECT_EQ(json::parse(field(*request, "req")), (json{{"tvaid", "T1"}, {"publishid", "30001"}}));
  EXPECT_EQ(TaviProgressHUD::isVisible(), false);
  // The twelve are tip, two lines, blank, line, title, transfer text, table heading, two tiers,
  // notes and the closing line.
  EXPECT_EQ(rows(), 12);
  auto table = page_->maintableView();
  // The indexes follow that order: 1 is a line, 3 the blank, 7 the table heading and 9 the last
  // tier, whose bottom form is taller than the heading.
  EXPECT_EQ(page_->heightForRowAtIndexPath(*table, {0, 1}), 0.5);
  EXPECT_EQ(page_->heightForRowAtIndexPath(*table, {0, 3}), 10);
  EXPECT_EQ(page_->heightForRowAtIndexPath(*table, {0, 7}), 37);
  EXPECT_EQ(page_->heightForRowAtIndexPath(*table, {0, 9}), 49);
  EXPECT_GT(page_->heightForRowAtIndexPath(*table, {0, 0}), 31) << "the tip wraps";
  EXPECT_TRUE(showing("10.00(含)万以上"));
  EXPECT_TRUE(picture("charge-rules-tianjin"));
}

// Each body fails at another point: a refused result, text that is not JSON, JSON that is no
// object, and accepted results whose data is text or absent. The user sees an empty table and no
// message.
TEST_F(ChargeRulesPageTest, FailuresLeaveTheTableEmptyAndSilent) {
  // An acceptance without its rules (data that is no object, or none) fails like the others.
  for (const char* body : {R"({"result":"3","message":"未找到"})", "<html>", "[]", R"({"result":"0","data":"x"})",
                           R"({"result":"0","message":""})"}) {
    SCOPED_TRACE(body);
    replyText("GetCostRule.ashx", body);
    open();
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(TaviProgressHUD::isVisible());
  }
  replyFailure("GetCostRule.ashx");
  open();
  EXPECT_EQ(rows(), 0);
  // Five bodies and one connection failure make six pages with one request each, so a retry by any
  // of them would raise the number.
  EXPECT_EQ(requestsTo("GetCostRule.ashx"), 6u) << "never asked again";
}

// The page object stays alive in page_, so the request must end because the page left the window,
// not because it was destroyed.
TEST_F(ChargeRulesPageTest, LeavingBeforeTheReplyCancelsIt) {
  client_->replyTo("GetCostRule.ashx",
                   platform::ScriptedReply::withBody(json{{"result", "0"}, {"data", json::object()}}.dump()).after(2));
  open();
  ASSERT_TRUE(page_->rulesApi()->isRequesting());
  // Replacing the root controller takes the page off the window while the two-second reply is
  // still pending.
  window_->setRootViewController(std::make_shared<platform::ViewController>());
  run();
  EXPECT_FALSE(page_->rulesApi()->isRequesting());
  // Three seconds pass the moment when the reply was due, so a reply still being handled would
  // have shown up in the row count.
  scheduler_->advance(3);
  EXPECT_EQ(rows(), 0);
}

// open() would fill in the car's facts, so the page is made by hand. Both keys must still be sent,
// with empty texts, and an absent session is sent as an empty field too.
TEST_F(ChargeRulesPageTest, MissingCarFactsAreSentEmpty) {
  // Signing in without a session has to come before show(), since the request reads the session
  // when it is sent.
  signIn(std::nullopt);
  page_ = std::make_shared<ChargeRulesAndTranferInstructionController>();
  replyText("GetCostRule.ashx", R"({"result":"2"})");
  show(page_);
  auto request = client_->lastRequest("GetCostRule.ashx");
  ASSERT_TRUE(request);
  EXPECT_EQ(field(*request, "sessionid"), "");
  EXPECT_EQ(json::parse(field(*request, "req")), (json{{"tvaid", ""}, {"publishid", ""}}));
}

// One picture per form the rules take.
TEST_F(ChargeRulesPageTest, Pictures) {
  struct Form {
    const char* name;
    const char* city;
    json list;
    bool agent;
  };
  // Between them the forms cover a single delivery sentence (300 and 300.0 are equal numbers), a
  // commission table with an account table, Hangzhou's rates, and the buyer's own transfer, the
  // only one with agent false.
  const std::vector<Form> forms = {
      {"sentence", "北京", json::array({rule(1, 2, 1, 0, 1, "500"), rule(2, 2, 1, 0, 1, "300"), rule(2, 3, 1, 0, 1, "300.0")}),
       true},
      {"account-table", "上海", json::array({rule(1, 2, 1, 0, 50000, "300"), rule(1, 2, 1, 50000, 9990000, "800"),
                                             rule(2, 2, 1, 0, 1, "500"), rule(2, 3, 1, 0, 1, "300")}),
       true},
      {"hangzhou", "杭州", json::array({rule(1, 2, 1, 0, 1, "600"), rule(2, 2, 9, 0, 1, "300", 0.015),
                                        rule(2, 3, 9, 0, 1, "200")}),
       true},
      {"self-transfer", "西安", json::array({rule(1, 2, 1, 0, 1, "450")}), false},
  };
  for (const auto& form : forms) {
    reply("GetCostRule.ashx", {{"result", "0"},
                               {"data", {{"sellerCityName", form.city},
                                         {"feeRuleAttention", "注意：以上费用在车辆成交后收取，成交后不予退还。"},
                                         {"auctionFeeRuleList", form.list}}}});
    open("30001", form.agent);
    // The form's name is part of the picture's name, so renaming a form also changes which picture
    // it is compared with.
    EXPECT_TRUE(picture(std::string("charge-rules-") + form.name)) << form.name;
  }
}

}  // namespace
}  // namespace app::test
