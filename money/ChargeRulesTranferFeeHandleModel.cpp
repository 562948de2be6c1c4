/*
 * Builds the rows of the charge rules page from one car's rules.
 * sortChargeRulesAndTranferFeeWithResponse sets the order: tip, separator, fee blocks, an extra
 * note for one city, then the notes. The fee blocks come from sortAuctionFeeList, which splits the
 * rules into commission and delivery and passes each group on to become either a sentence or a
 * table. The seller's city steers much of this, so chargeModel must be set before the other
 * builders are called. Colours are applied by position in the text, so a change of wording also
 * means changing the offsets.
 */
#include "money/ChargeRulesTranferFeeHandleModel.h"

#include "core/util/Palette.h"
#include "money/BlankModel.h"
#include "money/LineModel.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

const platform::Color kDarkGrey = platform::Color::rgb(51, 51, 51);
const platform::Color kMidGrey = platform::Color::rgb(102, 102, 102);
const platform::Color kTipGrey = platform::Color::rgb(110, 110, 110);
constexpr char kHangzhou[] = "杭州";
constexpr char kTianjin[] = "天津";

// Ranges for colouring count UTF-16 units, not bytes: "杭州" is 2 units but 6 bytes in UTF-8, so
// std::string::size() would colour too far.
std::size_t units(const std::string& text) { return platform::utf16Length(text); }

std::shared_ptr<StringModel> paragraph(const std::string& text, int type) {
  auto model = std::make_shared<StringModel>();
  model->setContent(text);
  model->setStringType(type);
  return model;
}

// Type 2 marks a block title; the bold font and dark colour cover the whole text.
std::shared_ptr<StringModel> title(const std::string& text) {
  auto model = paragraph(text, 2);
  model->setColorOverWhole(kDarkGrey, platform::Font::boldSystem(17));
  return model;
}

// The top row of a fee table. It relies on SheetModel creating both of its cells, since they are
// used straight after construction.
std::shared_ptr<SheetModel> headerRow(const std::string& left, const std::string& right) {
  auto row = std::make_shared<SheetModel>();
  // The pairs copy the pointers, not the cells, so the changes land in the row itself.
  for (auto [cell, text] : {std::pair{row->leftSheetContent, left}, std::pair{row->rightSheetContent, right}}) {
    cell->setContent(text);
    cell->setStringType(0);
    cell->setColorOverWhole(kMidGrey, std::nullopt);
  }
  return row;
}

// "<fee>元" with the fee orange.
void feeCell(StringModel& cell, const std::string& fee) {
  cell.setContent(fee + "元");
  // Only the amount is coloured: for "300元" the range is 0 to 2 and "元" keeps its colour.
  cell.setColor(palette::orange(), std::nullopt, 0, units(fee));
}

void leftCell(StringModel& cell, const std::string& text) {
  cell.setContent(text);
  cell.setColorOverWhole(kMidGrey, std::nullopt);
}

// A null rule or a missing fee becomes an empty string, so callers can join it into a text without
// checking.
std::string fee(const std::shared_ptr<AuctionFeeModel>& rule) { return rule ? rule->transferFee.value_or("") : ""; }

// The decimal divided by 10000 ("50000" -> 5), exact.
Decimal tenThousandths(const Decimal& value) { return convertStringToDecimal(value.stringValue() + "e-4"); }

}  // namespace

// Treats a missing model, a missing name and an empty name alike, so callers have one case to
// handle when they choose a wording without the city.
std::optional<std::string> ChargeRulesTranferFeeHandleModel::city() const {
  if (!chargeModel || !chargeModel->sellerCityName || chargeModel->sellerCityName->empty()) return std::nullopt;
  return chargeModel->sellerCityName;
}

// Matches the whole name exactly; a name with a suffix such as "北京市" does not count.
bool ChargeRulesTranferFeeHandleModel::isSentenceCity(const std::string& name) {
  for (const char* c : {"北京", "成都", "广州", "上海", "深圳", "武汉"})
    if (name == c) return true;
  return false;
}

std::vector<std::shared_ptr<ChargeRulesSectionModel>>
ChargeRulesTranferFeeHandleModel::sortChargeRulesAndTranferFeeWithResponse(
    const std::shared_ptr<ChargeRulesBaseModel>& response) {
  // Stored first because city() and the builders called below read it.
  chargeModel = response;
  auto section = std::make_shared<ChargeRulesSectionModel>();
  const auto seller = city();
  section->sectionName = paragraph(seller ? *seller + "地区收费规则" : "收费规则", 0);
  auto& rows = section->sectionArray;
  auto append = [&rows](const Rows& more) { rows.insert(rows.end(), more.begin(), more.end()); };
  append(getChargeRulesTitleAndTips());
  rows.push_back(std::make_shared<LineModel>());
  // A null response is allowed and gives an empty rule list.
  append(sortAuctionFeeList(chargeModel ? chargeModel->auctionFeeRuleList : Rules{}));
  // Explains the "车款*…%" part that sortDealFeeWithDealArray writes for 公户 rows in this city. An
  // unknown city is nullopt and does not match.
  if (seller == std::optional<std::string>(kHangzhou) && isAgentTransfer) {
    auto note = paragraph("车款*X%：表示公户车需外加的税费。", 0);
    note->setColorOverWhole(kMidGrey, platform::Font::system(14));
    rows.push_back(note);
  }
  // The notes: "注意：" near the start gets a line break after it, so the notes begin below it.
  std::string attention = chargeModel ? chargeModel->feeRuleAttention.value_or("") : "";
  const std::string mark = "注意：";
  // The mark is 3 units long, so within 6 units it has to start at offset 0 to 3; a later "注意：" in
  // the text is left alone.
  const std::string head = platform::utf16Prefix(attention, 6);
  std::string rewritten;
  std::size_t at = 0;
  while (true) {
    const std::size_t found = head.find(mark, at);
    if (found == std::string::npos) break;
    // For "注意：请先验车" the mark is found at 0, this line yields "注意：" plus a line break, and the
    // search goes on after the mark.
    rewritten += head.substr(at, found - at) + mark + "\n";
    at = found + mark.size();
  }
  // `at` is a byte offset, valid in both strings because head is the start of attention. With no
  // mark it is still 0 and the text is unchanged.
  attention = rewritten + attention.substr(at);
  auto notes = paragraph(attention, 0);
  notes->setColorOverWhole(kMidGrey, platform::Font::system(14));
  notes->setParagraph(0, 0, 2);
  // Added even when the notes are empty, so the row order does not depend on the reply.
  rows.push_back(notes);
  rows.push_back(std::make_shared<LineModel>());
  return {section};
}

// isProductType is tested first and wins over carSourceType. The single row has type 1, which
// makes the page use the tip cell.
ChargeRulesTranferFeeHandleModel::Rows ChargeRulesTranferFeeHandleModel::getChargeRulesTitleAndTips() const {
  std::string text;
  if (isProductType) {
    text = "请仔细阅读以下收费规则，车辆成交后会将以下费用计入应付总计金额中。";
  } else if (platform::integerValue(carSourceType.value_or("")) >= 1) {
    text = "请仔细阅读以下收费规则，车辆成交后，交易佣金将计入应付总计金额中，和车价一起通过POS机刷卡支付。";
  } else {
    text = "请仔细阅读以下收费规则，交易成功后系统会从您的保证金中扣除交易佣金。";
  }
  auto tip = paragraph(text, 1);
  tip->setColorOverWhole(kTipGrey, platform::Font::system(15));
  return {tip};
}

// Builds the commission block, a separator and the delivery block. Null rules and rules whose
// bargin type is neither 1 nor 2 are left out, and the served order is kept within each group.
ChargeRulesTranferFeeHandleModel::Rows ChargeRulesTranferFeeHandleModel::sortAuctionFeeList(const Rules& list) const {
  const auto seller = city();
  const bool hangzhou = seller == std::optional<std::string>(kHangzhou);
  Rules commission;
  Rules delivery;
  for (const auto& rule : list) {
    if (!rule) continue;
    const int64_t bargin = rule->barginFeeTypeValue();
    if (bargin == 1) {
      commission.push_back(rule);
    } else if (bargin == 2) {
      const int64_t charge = rule->chargeFeeTypeValue();
      // For 杭州 a delivery rule must have charge type 2 or 3 and main city type 9; for other cities
      // each rule of bargin type 2 is taken.
      if (!hangzhou || ((charge == 2 || charge == 3) && rule->mainCityTypeValue() == 9)) delivery.push_back(rule);
    }
  }
  Rows rows;
  auto append = [&rows](const Rows& more) { rows.insert(rows.end(), more.begin(), more.end()); };
  const std::string cityName = seller.value_or("");
  if (!commission.empty()) {
    rows.push_back(title(cityName + "地区交易佣金"));
    append(sortCommissionFeeWithArray(commission));
  }
  // The gap between the blocks is added even when there was no commission rule.
  rows.push_back(std::make_shared<LineModel>());
  rows.push_back(std::make_shared<BlankModel>());
  rows.push_back(std::make_shared<LineModel>());
  // Without agent transfer the served delivery rules are not used: the sentence takes its amount
  // from selfPayFee. With agent transfer and no delivery rule, nothing follows the gap.
  if (!isAgentTransfer) {
    rows.push_back(title(cityName + "地区交付服务费"));
    const std::string selfFee = selfPayFee.value_or("");
    auto sentence = paragraph("买家自行过户的车：收取交付服务费" + selfFee + "元。", 4);
    // 16 is the length of the text before the amount, "买家自行过户的车：收取交付服务费"; for "200" units 16 to 18
    // turn orange.
    sentence->setColor(palette::orange(), platform::Font::system(16), 16, units(selfFee));
    rows.push_back(sentence);
  } else if (!delivery.empty()) {
    rows.push_back(title(cityName + "地区交付服务费"));
    auto intro = paragraph("多凡特代办过户的车:", 4);
    // 10 units are the whole intro, colon included.
    intro->setColor(std::nullopt, platform::Font::system(16), 0, 10);
    rows.push_back(intro);
    append(sortDealFeeWithDealArray(delivery));
  }
  return rows;
}

// One rule, or two with the same fee text, give a sentence; other lists give a table of price
// tiers under a header row.
ChargeRulesTranferFeeHandleModel::Rows ChargeRulesTranferFeeHandleModel::sortCommissionFeeWithArray(
    const Rules& rules) const {
  if (rules.empty()) return {};
  // Compares the fees as text, so "300" and "300.0" count as different. Two rules without a fee do
  // not count as equal and go to the table.
  const bool sameTexts = rules.size() == 2 && rules[0] && rules[1] && rules[0]->transferFee &&
                         rules[1]->transferFee && *rules[0]->transferFee == *rules[1]->transferFee;
  if (rules.size() == 1 || sameTexts) {
    const std::string amount = fee(rules[0]);
    auto sentence = paragraph("多凡特收取交易佣金" + amount + "元。", 3);
    if (rules.size() == 1) {
      sentence->setColorOverWhole(std::nullopt, platform::Font::system(16));
      // The amount begins after 9 units of fixed text, so for "500" units 9 to 11 turn orange.
      sentence->setColor(palette::orange(), std::nullopt, 9, units(amount));
    } else {
      sentence->setColor(palette::orange(), platform::Font::system(16), 9, units(amount));
    }
    return {sentence};
  }
  Rows rows{headerRow("车款", "交易佣金")};
  auto tiers = getSheetModelsFromArray(rules);
  rows.insert(rows.end(), tiers.begin(), tiers.end());
  return rows;
}

// The form depends on the city: a sentence or account type table for the cities of isSentenceCity,
// price tiers for 天津, account types with a rate for 杭州. For another city the result is empty and
// the block ends after its intro.
ChargeRulesTranferFeeHandleModel::Rows ChargeRulesTranferFeeHandleModel::sortDealFeeWithDealArray(
    const Rules& rules) const {
  const std::string seller = city().value_or("");
  if (isSentenceCity(seller)) {
    // A single rule is both front and back and so agrees with itself. Three or more rules go to
    // the table even if their fees match. Unlike the commission, the fees are compared through
    // feeValue(), not as text.
    if (!rules.empty() && rules.size() <= 2 && rules.front() && rules.back() &&
        rules.back()->feeValue() == rules.front()->feeValue()) {
      const std::string amount = fee(rules.front());
      auto sentence = paragraph("多凡特收取交付服务费" + amount + "元。", 4);
      sentence->setColorOverWhole(std::nullopt, platform::Font::system(16));
      sentence->setColor(palette::orange(), std::nullopt, 10, units(amount));
      return {sentence};
    }
    return getPublicAndPrivateDealFeeSheet(rules);
  }
  if (seller == kTianjin) {
    Rows rows{headerRow("车款", "交付服务费")};
    auto tiers = getSheetModelsFromArray(rules);
    rows.insert(rows.end(), tiers.begin(), tiers.end());
    return rows;
  }
  if (seller == kHangzhou) {
    Rows rows{headerRow("车辆类型", "交付服务费")};
    for (const auto& rule : rules) {
      if (!rule) continue;
      auto row = std::make_shared<SheetModel>();
      const std::string amount = fee(rule);
      if (rule->chargeFeeTypeValue() == 2) {
        leftCell(*row->leftSheetContent, "公户");
        // The rate is a fraction and is shown as a percentage: 0.05 becomes "5.0".
        const std::string rate = (rule->rateValue() * 100).fixedText(1);
        row->rightSheetContent->setContent(amount + "+车款*" + rate + "%元");
        row->rightSheetContent->setColor(palette::orange(), std::nullopt, 0, units(amount));
        // Skips the amount and the 4 units of "+车款*", then covers the rate and its "%". With fee
        // "300" and rate "5.0" that is 4 units from offset 7.
        row->rightSheetContent->setColor(palette::orange(), std::nullopt, units(amount) + 4, units(rate) + 1);
      } else {
        leftCell(*row->leftSheetContent, "私户");
        feeCell(*row->rightSheetContent, amount);
        // Marks the closing row by account type, not by position, so the look of the table depends
        // on 私户 being served last.
        row->isBottom = true;
      }
      rows.push_back(row);
    }
    return rows;
  }
  return {};
}

// One row per rule in served order, labelled by charge type: 2 is 公户, 3 is 私户 and also the closing
// row. Any other charge type is shown as "error".
ChargeRulesTranferFeeHandleModel::Rows ChargeRulesTranferFeeHandleModel::getPublicAndPrivateDealFeeSheet(
    const Rules& rules) const {
  Rows rows{headerRow("车辆类型", "交付服务费")};
  for (const auto& rule : rules) {
    if (!rule) continue;
    auto row = std::make_shared<SheetModel>();
    feeCell(*row->rightSheetContent, fee(rule));
    const int64_t charge = rule->chargeFeeTypeValue();
    leftCell(*row->leftSheetContent, charge == 3 ? "私户" : charge == 2 ? "公户" : "error");
    row->isBottom = charge == 3;
    rows.push_back(row);
  }
  return rows;
}

// Makes one row per price tier, with the range on the left and the fee on the right. Bounds are
// served in 元 and shown in 万: 50000 to 100000 reads "5.00(含)万~10.00万".
ChargeRulesTranferFeeHandleModel::Rows ChargeRulesTranferFeeHandleModel::getSheetModelsFromArray(
    const Rules& rules) const {
  Rows rows;
  for (const auto& rule : rules) {
    if (!rule) continue;
    auto row = std::make_shared<SheetModel>();
    const std::string lower = tenThousandths(rule->lowerValue()).fixedText(2);
    // The fraction of the upper bound is dropped before the comparison, so the open-top value
    // matches with or without decimals. Such a tier reads "5.00(含)万以上" and has no upper figure.
    const bool openTop = rule->highValue().truncated(0) == Decimal::fromInteger(AuctionFeeModel::kOpenTopTier);
    leftCell(*row->leftSheetContent, openTop ? lower + "(含)万以上"
                                             : lower + "(含)万~" + tenThousandths(rule->highValue()).fixedText(2) + "万");
    feeCell(*row->rightSheetContent, fee(rule));
    // The last rule's row closes the table (found by identity, not by position).
    row->isBottom = rule == rules.back();
    rows.push_back(row);
  }
  return rows;
}

std::shared_ptr<StringModel> ChargeRulesTranferFeeHandleModel::getTranferString() const {
  const auto seller = city();
  return paragraph(seller ? *seller + "地区过户说明" : "过户说明", 0);
}

// The instruction is a template in which "|" marks the place of the amount: "过户费|元" with "300"
// gives "过户费300元", with 3 units coloured from offset 3. Text after a second "|" is not used.
ChargeRulesTranferFeeHandleModel::Rows ChargeRulesTranferFeeHandleModel::getTranferInstruction() const {
  const std::string instruction = chargeModel ? chargeModel->transferInstr.value_or("") : "";
  const std::string money = chargeModel ? chargeModel->transferMoney.value_or("") : "";
  const auto pieces = platform::split(instruction, "|");
  std::shared_ptr<StringModel> model;
  // Without a "|" there is no place for the amount, so the instruction is shown as it is.
  if (pieces.size() < 2) {
    model = paragraph(instruction, 6);
  } else {
    model = paragraph(pieces[0] + money + pieces[1], 6);
    model->setColor(palette::orange(), std::nullopt, units(pieces[0]), units(money));
  }
  return {model};
}

// Only a missing value becomes "无"; an empty string is returned empty.
std::string ChargeRulesTranferFeeHandleModel::dealWithString(const std::optional<std::string>& value) {
  return value ? *value : "无";
}

}  // namespace app
