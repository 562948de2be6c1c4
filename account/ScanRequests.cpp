/*
 * Turns the replies to a scanned car code into values the pages can show. The response passes its
 * data object to the scan model, which reads three texts from it and then derives a type number by
 * walking a table of status, bid and hours conditions. The short report model instead copies its
 * texts across and replaces the owner and use codes with Chinese words. Missing data does not stop
 * either path: it ends in a default type, an absent text or a fallback word.
 */
#include <array>

#include "account/AuctionStutusOfScanModel.h"
#include "account/KDMGetCarUniqueCodeAPI.h"
#include "account/SimpleReportModel.h"
#include "platform/foundation/Text.h"

namespace app {

namespace {

// How a row of the decision table reads a text's integer value.
enum class ScanFlag { Any, Is0, Is1, Not0, Not1, Neither };

// Neither covers values such as 2 or -1, so for one field Is0, Is1 and Neither together cover the
// whole integer range without overlapping.
bool flagMatches(ScanFlag flag, int64_t value) {
  switch (flag) {
    case ScanFlag::Any: return true;
    case ScanFlag::Is0: return value == 0;
    case ScanFlag::Is1: return value == 1;
    case ScanFlag::Not0: return value != 0;
    case ScanFlag::Not1: return value != 1;
    case ScanFlag::Neither: return value != 0 && value != 1;
  }
  return false;
}

// The status must match exactly, while bid and hours go through flagMatches. Order matters between
// rows of one status: {5, Is1, Any} stands after the Is1 and Is0 rows for hours, so it catches
// just the remaining hours values, and moving it up would hide them.
struct ScanStateRow {
  int64_t status;
  ScanFlag bid;
  ScanFlag hours;
  int64_t type;
};

// First matching row wins; a status no row names is type 0.
constexpr std::array<ScanStateRow, 21> kScanStateTable{{
    {1, ScanFlag::Any, ScanFlag::Any, 5},
    {2, ScanFlag::Any, ScanFlag::Any, 4},
    {3, ScanFlag::Any, ScanFlag::Any, 2},
    {4, ScanFlag::Any, ScanFlag::Any, 3},
    {5, ScanFlag::Is1, ScanFlag::Is1, 8},
    {5, ScanFlag::Is1, ScanFlag::Is0, 1},
    {5, ScanFlag::Is1, ScanFlag::Any, 0},
    {5, ScanFlag::Is0, ScanFlag::Any, 8},
    {5, ScanFlag::Neither, ScanFlag::Any, 0},
    {6, ScanFlag::Is1, ScanFlag::Any, 1},
    {6, ScanFlag::Not1, ScanFlag::Any, 0},
    {7, ScanFlag::Is1, ScanFlag::Any, 1},
    {7, ScanFlag::Is0, ScanFlag::Any, 7},
    {7, ScanFlag::Neither, ScanFlag::Any, 0},
    {8, ScanFlag::Is1, ScanFlag::Is0, 1},
    {8, ScanFlag::Is1, ScanFlag::Not0, 6},
    {8, ScanFlag::Is0, ScanFlag::Any, 6},
    {8, ScanFlag::Neither, ScanFlag::Any, 0},
    {9, ScanFlag::Any, ScanFlag::Any, 9},
    {10, ScanFlag::Any, ScanFlag::Any, 10},
    {11, ScanFlag::Any, ScanFlag::Any, 11},
}};

// An absent text counts as 0, so a missing bid or hours value satisfies Is0 exactly as "0" does.
int64_t scanTextValue(const std::optional<std::string>& text) { return text ? platform::integerValue(*text) : 0; }

}  // namespace

AuctionStutusOfScanModel::AuctionStutusOfScanModel(const platform::Json& dictionary) {
  reflectDataFromJsonObject(dictionary);
  // Derived once, after the three texts are filled; changing them later does not update the type.
  type = getCallingView(status, hasBidRecord, isGt48Hour);
}

const ModelFields& AuctionStutusOfScanModel::fields() const {
  // Built on the first call and shared by later ones; it starts from the base class's fields, so
  // those are kept.
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("status", &AuctionStutusOfScanModel::status)
                                       .text("hasBidRecord", &AuctionStutusOfScanModel::hasBidRecord)
                                       .text("isGt48Hour", &AuctionStutusOfScanModel::isGt48Hour);
  return table;
}

int64_t AuctionStutusOfScanModel::getCallingView(const std::optional<std::string>& status,
                                                 const std::optional<std::string>& hasBidRecord,
                                                 const std::optional<std::string>& isGt48Hour) {
  // With status "8" and bid "1", an absent hours text becomes 0 and gives type 1, while hours "1"
  // passes that row, matches Not0 and gives type 6.
  const int64_t s = scanTextValue(status), bid = scanTextValue(hasBidRecord), hours = scanTextValue(isGt48Hour);
  for (const auto& row : kScanStateTable) {
    if (row.status == s && flagMatches(row.bid, bid) && flagMatches(row.hours, hours)) return row.type;
  }
  return 0;
}

KDMParams KDMGetCarUniqueCodeAPI::params() const {
  // Both keys are sent even when unset, with "" as the value.
  return {{"sessionId", sessionId_.value_or("")}, {"uniqueId", uniqueId_.value_or("")}};
}

void KDMGetCarUniqueCodeResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // The data object is needed; a status missing inside it is the code's own "invalid".
  const auto* data = requiredData(dictionary);
  // Without a data object the model is still created, from an empty object, so model_ is set
  // either way; with no status to read, its type comes out as 0.
  infoDic_ = data ? *data : platform::Json::object();
  model_ = std::make_shared<AuctionStutusOfScanModel>(infoDic_);
}

SimpleReportModel::SimpleReportModel(const platform::Json& dictionary) {
  annualDetectionDate = platform::stringForKey(dictionary, "annualDetectionDate");
  auctionTitle = platform::stringForKey(dictionary, "auctionTitle");
  carOwner = parseCarOwnerString(platform::stringForKey(dictionary, "carOwner"));
  carUseType = parseCarUseType(platform::stringForKey(dictionary, "carUseType"));
  if (auto photos = platform::arrayForKey(dictionary, "imgs")) {
    for (const auto& photo : *photos) {
      // Entries that are not strings are dropped, so a photo's index here can be lower than its
      // index in the reply.
      if (photo.is_string()) imgs.push_back(photo.get<std::string>());
    }
  }
  licenseNumber = platform::stringForKey(dictionary, "licenseNumber");
  mileage = platform::stringForKey(dictionary, "mileage");
  parkingNumber = platform::stringForKey(dictionary, "parkingNumber");
  registDate = platform::stringForKey(dictionary, "registDate");
}

std::string SimpleReportModel::parseCarOwnerString(const std::optional<std::string>& value) {
  // Compares the text, not a number: a missing value or "00" gives the same word as "1".
  return value == std::optional<std::string>("0") ? "私户" : "公户";
}

std::string SimpleReportModel::parseCarUseType(const std::optional<std::string>& value) {
  static const std::array<const char*, 4> kinds{"非营运", "营运", "营转非", "租赁"};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // The code is the position in kinds, so the order of the words matters: "2" gives "营转非". A
    // missing value equals none of the positions and, like "4" or "02", reaches the fallback
    // below.
    if (value == std::to_string(i)) return kinds[i];
  }
  return "租赁公司非营运";
}

}  // namespace app
