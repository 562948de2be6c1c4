/*
 * Loads a car's detail in four modes and turns the served texts into the values the car page
 * shows. Each request builds its API object, lets handleReplies sort failures from typed replies,
 * and sends it through start. The live request fills a separate model and swaps it in only if it
 * is still the newest load; the other three fill this model in place. Filling runs in a fixed
 * order, because the judgements and the price bar read fields set before them. Later price changes
 * come through postPriceUpdate, which applies them on the main queue.
 */
#include "cardetail/CarDetailModel.h"

#include <cmath>
#include <cstdio>

#include "cardetail/KDMMyBoughtCarDetailAPI.h"
#include "cardetail/KDMMySoldCarDetailAPI.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/Decimal.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

constexpr char kServerErrorText[] = "服务器返回异常";

// A missing text equals nothing, so a flag read through this is false when its key was not served.
bool equals(const std::optional<std::string>& text, const char* value) { return text && *text == value; }

std::string textOf(const std::optional<std::string>& text) { return text.value_or(""); }

// A refused mode request: the reply's own message, or the general text when it has none.
void showRefusal(const KDMNetworkResponseBase& response, std::optional<TaviProgressHUDMaskType> maskType) {
  const std::string message = response.message() && !response.message()->empty() ? *response.message() : kServerErrorText;
  if (maskType) {
    TaviProgressHUD::showErrorWithStatus(message, *maskType);
  } else {
    TaviProgressHUD::showErrorWithStatus(message);
  }
}

// Gives the texts of an array in order, with numbers turned into text. Elements of other kinds are
// left out, so an index here need not match the served one. A missing value or one that is not an
// array gives an empty list.
std::vector<std::string> textItems(const std::optional<platform::Json>& array) {
  std::vector<std::string> items;
  if (!array || !array->is_array()) return items;
  for (const auto& element : *array) {
    if (element.is_string()) {
      items.push_back(element.get<std::string>());
    } else if (auto number = platform::numberText(element)) {
      items.push_back(*number);
    }
  }
  return items;
}

// Every detail request answers the same way at the edges: a failed exchange or a reply of another
// type is the caller's failure; `onReply` handles the typed reply.
template <typename Response, typename OnReply>
void handleReplies(KDMCarDetailAPI& api, const std::function<void()>& failure, OnReply onReply) {
  // The cast gives null for a reply of another type, which then counts as a failure, so onReply
  // can rely on a non-null response.
  api.setSuccessBlock([failure, onReply](const std::shared_ptr<KDMNetworkResponseBase>& base) {
    auto response = std::dynamic_pointer_cast<Response>(base);
    if (!response) {
      if (failure) failure();
      return;
    }
    onReply(response);
  });
  // The error itself is not passed on; the caller learns only that the exchange failed.
  api.setFailBlock([failure](const std::optional<platform::HttpError>&) {
    if (failure) failure();
  });
}

// The my-cars modes: a refusal shows its message under the mode's mask; an accepted reply fills
// the model. Returns whether the reply was accepted.
template <typename Response>
bool acceptModeReply(CarDetailModel& model, const Response& response,
                     std::optional<TaviProgressHUDMaskType> maskType) {
  // Zero is the only result that counts as accepted.
  if (response.result() != 0) {
    showRefusal(response, maskType);
    return false;
  }
  // An accepted reply without a detail part leaves the model as it was and still counts as
  // accepted.
  if (response.originalDetailModel()) model.processServerOriginalModelForShowWith(*response.originalDetailModel());
  return true;
}

}  // namespace

// ---- requests ------------------------------------------------------------------------------------

std::optional<std::string> CarDetailModel::sessionId() {
  // Without a signed-in user the id is none, and the request is still made.
  const auto& user = UserManager::sharedInstance().currentUser();
  return user ? user->sessionId : std::nullopt;
}

void CarDetailModel::start(const std::shared_ptr<KDMCarDetailAPI>& api, const Failure& failure) {
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
  if (!engine) {
    // The failure is posted, not called here, so the caller hears of it only after its request
    // method has returned, as with a real reply.
    if (failure) platform::mainQueue().async(failure);
    return;
  }
  api->startInEngine(engine);
}

void CarDetailModel::requestCarDetailWithAuctionId(const std::optional<std::string>& auctionId,
                                                   std::function<void(int)> success, Failure failure) {
  auto api = std::make_shared<KDMCarDetailAPI>(auctionId, sessionId());
  // The model must already be owned by a shared_ptr. The reply handler holds this reference, so
  // the model outlives its request even if the page lets go of it.
  auto self = shared_from_this();
  // Each call takes a new number, which makes every earlier load stale at once, even when its
  // reply comes later.
  const unsigned long load = liveLoads_.next();
  // A load that another has followed is answered by nothing: its car may no longer be the one
  // the page shows.
  std::weak_ptr<CarDetailModel> weak = self;
  // A model that is gone counts as not newest, so the failure is not reported for it either.
  // Holding it weakly means the failure handler alone does not keep it alive.
  const auto newest = [weak, load] {
    auto model = weak.lock();
    return model && model->liveLoads_.isNewest(load);
  };
  Failure failed = [newest, failure] {
    if (newest() && failure) failure();
  };
  // A missing id is compared as empty text, the same form publishID takes when it is filled.
  const std::string asked = auctionId.value_or("");
  handleReplies<KDMCarDetailResponse>(
      *api, failed, [self, newest, asked, success, failed](const std::shared_ptr<KDMCarDetailResponse>& response) {
        if (!newest()) return;
        // A refusal is reported through success with code 4, not through failure, and the shown
        // model is left untouched. Code 0 means the new values are in place.
        if (response->result() != 0) {
          if (success) success(4);
          return;
        }
        // Filled apart from the shown model, so a reply that turns out to be for another car
        // changes nothing on the page.
        CarDetailModel fresh;
        if (response->originalDetailModel()) fresh.processServerOriginalModelForShowWith(*response->originalDetailModel());
        if (fresh.publishID != asked) return failed();
        // This must come before the move below, which overwrites the price and fees it reads from
        // the shown model.
        fresh.keepTenderPriceSetOn(*self);
        *self = std::move(fresh);
        // Called after the move, so the callback already reads the new car.
        if (success) success(0);
      });
  start(api, failed);
}

// Fills this model in place and hands the typed reply on to success, for what the model does not
// hold.
void CarDetailModel::requestMyBidCarDetailWithAuctionId(
    const std::optional<std::string>& auctionId, std::function<void(std::shared_ptr<KDMMyBidCarDetailResponse>)> success,
    Failure failure, std::function<void(const std::string&)> refused) {
  auto api = std::make_shared<KDMMyBidCarDetailAPI>(auctionId, sessionId());
  auto self = shared_from_this();
  handleReplies<KDMMyBidCarDetailResponse>(*api, failure, [self, success, refused](const std::shared_ptr<KDMMyBidCarDetailResponse>& response) {
    if (!acceptModeReply(*self, *response, TaviProgressHUDMaskType::None)) {
      // By now the message has been shown to the user; refused receives the same text, chosen by
      // the same rule as in showRefusal.
      if (refused) refused(response->message() && !response->message()->empty() ? *response->message() : kServerErrorText);
      return;
    }
    if (success) success(response);
  });
  start(api, failure);
}

void CarDetailModel::requestMyBoughtCarDetailWithAuctionId(const std::optional<std::string>& auctionId,
                                                           std::function<void()> success, Failure failure) {
  auto api = std::make_shared<KDMMyBoughtCarDetailAPI>(auctionId, sessionId());
  auto self = shared_from_this();
  handleReplies<KDMMyBoughtCarDetailResponse>(*api, failure, [self, success](const std::shared_ptr<KDMMyBoughtCarDetailResponse>& response) {
    // A refusal ends here with its message on screen: neither success nor failure is called.
    if (!acceptModeReply(*self, *response, TaviProgressHUDMaskType::None)) return;
    // A reply without a dictionary gives a model built from an empty object, so the pointer is set
    // after every accepted reply and before success runs.
    self->boughtCarModel =
        std::make_shared<BoughtCarDetailModel>(response->originalDict().value_or(platform::Json::object()));
    if (success) success();
  });
  start(api, failure);
}

void CarDetailModel::requestMySoldCarDetailWithAuctionId(const std::optional<std::string>& auctionId,
                                                         std::function<void()> success, Failure failure) {
  auto api = std::make_shared<KDMMySoldCarDetailAPI>(auctionId, sessionId());
  auto self = shared_from_this();
  handleReplies<KDMMySoldCarDetailResponse>(*api, failure, [self, success](const std::shared_ptr<KDMMySoldCarDetailResponse>& response) {
    // Without a mask the message goes through the HUD call that takes none.
    if (!acceptModeReply(*self, *response, std::nullopt)) return;
    self->soldOutCarModel =
        std::make_shared<SoldOutCarDetailModel>(response->originalDict().value_or(platform::Json::object()));
    if (success) success();
  });
  start(api, failure);
}

// ---- filling -------------------------------------------------------------------------------------

void CarDetailModel::keepTenderPriceSetOn(const CarDetailModel& shown) {
  // Carries a price over only between two fillings of the same car, both in state 0, the state
  // given for a served value below 1.
  if (shown.publishID != publishID || shown.state != 0 || state != 0) return;
  // An input price equal to its original has not been changed, so the newly served one may replace
  // it. With a start price of 5 the original is 5.01; an input of 5.5 differs and is kept across
  // the reload.
  if (shown.myInputPrice == shown.myOriginalInputPrice) return;
  myInputPrice = shown.myInputPrice;
  // The fees move together with the price, so that they do not come from one load and the price
  // from another.
  buyerTradeFee = shown.buyerTradeFee;
  buyerAgentFee = shown.buyerAgentFee;
  buyerTotalFee = shown.buyerTotalFee;
}

// Overwrites the model from one reply. The order matters: a derived field must come after all it
// reads, or it would be worked out from the previous car's values.
void CarDetailModel::processServerOriginalModelForShowWith(const CarDetailOriginalResponseModel& m) {
  // 1. Version, copies and flags, each derived text after what it is made from.
  reportVersion = equals(m.sourceFrom, "3") ? 1 : 0;
  tvaid = textOf(m.tvaid);
  publishID = textOf(m.publishID);
  publishNum = "B0" + publishID;
  carSourceID = textOf(m.carSourceID);
  isPartner = equals(m.isPartner, "1");
  // Reads isPartner, which is set just above.
  auctionName = processAuctionName(m.auctionName, isPartner);
  mile = textOf(m.mile) + "万公里";
  carColor = textOf(m.color);
  priceStartTime = textOf(m.priceStartTime);
  priceStopTime = textOf(m.priceStopTime);
  withStopTime = textOf(m.withStopTime);
  isAttention = equals(m.isAttention, "1");
  cityName = textOf(m.cityName);
  brandName = textOf(m.brandName);
  carSourceOwner = textOf(m.carSourceOwner);
  // The served "未上" is replaced by "新车", the text processRegisterDateWithString later tests for.
  // The first word of the plate is taken from the served text instead, so it is "未" for such a
  // car.
  carPlaceCity = equals(m.carPlaceCity, "未上") ? "新车" : textOf(m.carPlaceCity);
  plateStrFirstWord = processPlateStrFirstWord(m.carPlaceCity);
  conditionGrade = m.conditionGrade && !m.conditionGrade->empty() ? *m.conditionGrade : "无车况";
  // A grade of "--" counts as none, like an empty one. processCarLevel compares with the fallback
  // text, so the two must stay the same.
  conditionGradeSmall = m.conditionGradeSmall && !m.conditionGradeSmall->empty() && *m.conditionGradeSmall != "--"
                            ? *m.conditionGradeSmall
                            : "无评级";
  startPrice = textOf(m.startPrice);
  // Parsed from text so that the cent is exact; a start price of 5.2 gives an input price of 5.21.
  // A missing start price counts as zero and gives 0.01.
  static const Decimal kCent = *Decimal::parse("0.01");
  myInputPrice = (convertStringToDecimal(m.startPrice) + kCent).stringValue();
  myOriginalInputPrice = myInputPrice;
  outStartPrice = textOf(m.outStartPrice);
  resPrice = textOf(m.resPrice);
  outResPrice = textOf(m.outResPrice);
  isOut = equals(m.isOut, "2");
  transferAdr = textOf(m.transferAdr);
  isCenter = equals(m.productType, "4");
  payType = textOf(m.payType);
  isAgentTransfer = equals(m.isAgentTransfer, "1");
  canAuction = equals(m.canAuction, "1");
  // Here "0" means true, unlike the flags around it, which are set by "1".
  isNewCar = equals(m.isNewCar, "0");
  myAgentFee = textOf(m.myAgentFee);
  isLottery = equals(m.isLottery, "1");
  placeAddress = textOf(m.placeAddress);
  specialItems = textItems(m.specialItems);
  // A missing number gives an empty text rather than a sentence with a gap in it; "24" gives
  // "成交后24小时内付款".
  payTypeSelect = m.payTypeSelect ? "成交后" + *m.payTypeSelect + "小时内付款" : "";
  carDemand = m.carDemand ? "付款后" + *m.carDemand + "小时内提车" : "";
  expectTransferExpired = processExpectTransferExpired(m.expectTransferExpired);
  isSmallVender = equals(m.isSmallVender, "1");
  myPrice = textOf(m.myPrice);
  myTenderPrice = textOf(m.myTenderPrice);
  highPrice = textOf(m.highPrice);
  ishigh = equals(m.ishigh, "1");
  auctionCount = textOf(m.auctionCount);
  tenderHighPrice = textOf(m.tenderHighPrice);
  isPart = equals(m.isPart, "1");
  tenderEndTime = textOf(m.tenderEndTime);
  isSeller = textOf(m.isSeller);
  selectPayType = textOf(m.selectPayType);
  isTransfer = equals(m.isTransfer, "1");
  isTodayOrTemoAuction = equals(m.isTodayOrTemoAuction, "1");
  priPublishID = textOf(m.priPublishID);
  nextPublishID = textOf(m.nextPublishID);
  chanelId = textOf(m.chanelId);
  currentIndex = textOf(m.currentIndex);
  channelCount = textOf(m.channelCount);
  channelName = textOf(m.channelName);
  isReadInfo = equals(m.isReadInfo, "1");
  cityID = textOf(m.cityID);
  auctionPriceStartTime = textOf(m.auctionPriceStartTime);
  promotionFee = textOf(m.promotionFee);
  canTransfer = equals(m.canTransfer, "1");
  canCostRule = equals(m.canCostRule, "1");
  lockDaysType = m.lockDaysType && platform::integerValue(*m.lockDaysType) > 0;
  isFee = equals(m.isFee, "1");
  isVirtual = equals(m.isVirtual, "1");
  vendorCityName = textOf(m.vendorCityName);
  isVuvizoLiveAuction = equals(m.isVuvizoLiveAuction, "1");
  buyerAgentFee = textOf(m.buyerAgentFee);
  buyerTradeFee = textOf(m.buyerTradeFee);
  buyerTotalFee = textOf(m.buyerTotalFee);
  marketName = textOf(m.marketName);
  lng = textOf(m.lng);
  lat = textOf(m.lat);
  carSourceType = textOf(m.carSourceType);

  // 2.-4. Codes, the registration text and the document text.
  state = processAcutionStateWithState(m.state);
  transferType = processTransferTypeWith(m.transferType);
  isRelocation = processRelocationWith(m.isRelocation);
  // Reads carPlaceCity, which must already hold its replaced form.
  registDate = processRegisterDateWithString(m.registDate);
  documentProvided = processDocumentProvided(m.documentProvided);

  // 5. Derived values, each after what it reads.
  isHighTenderPrice = m.myTenderPrice && m.tenderHighPrice && *m.myTenderPrice == *m.tenderHighPrice;
  // Needs isNewCar and conditionGrade from above.
  reportType = judgeReportType();
  carLevel = processCarLevel();
  isOverHighTenderPrice = judgeIsOverHighTenderPrice();
  isOverResPrice = judgeIsOverResPrice();
  isHighest = judgeIsHightest();
  // The starting point for the guard in applyPriceUpdate: a guarded update below this price is
  // refused.
  currentPriceInLastOperation = highPrice;
  // The ladder is drawn only while the reserve price is not met. Once it is met, progressArray is
  // left as it was.
  if (!isOverResPrice) progressArray = getRandomArrayWithStartPrice(startPrice, resPrice);
  // Reads isOut and isOverResPrice, so it must follow the judgements above.
  barConstant = calculateBarConstant();
  // The shortest bar is 37, which puts this at 0 when the high price still equals the start price.
  carConstant = barConstant - 37;
}

std::string CarDetailModel::processAuctionName(const std::optional<std::string>& name, bool isPartner) {
  return isPartner ? "[小圈子]" + textOf(name) : textOf(name);
}

std::string CarDetailModel::processRegisterDateWithString(const std::optional<std::string>& date) const {
  static const std::string kSuffix = "年上牌";
  if (carPlaceCity == "新车") return "未上牌";
  if (!date) return kSuffix;
  // Counted in UTF-16 units. "2015-06" has seven, and the two from index 2 give "15年上牌"; "15" is
  // used as it stands. Other lengths, such as "2015", give the suffix alone.
  const std::size_t length = platform::utf16Length(*date);
  // A date that begins with the four-digit year: its two-digit year.
  if (length >= 5) return platform::utf16Substring(*date, 2, 2) + kSuffix;
  if (length == 2) return *date + kSuffix;
  return kSuffix;
}

std::string CarDetailModel::processPlateStrFirstWord(const std::optional<std::string>& carPlaceCity) {
  if (!carPlaceCity || carPlaceCity->empty()) return "";
  // One UTF-16 unit, so "京A" gives "京"; cutting at one byte would split the character.
  return platform::utf16Prefix(*carPlaceCity, 1);
}

unsigned CarDetailModel::processTransferTypeWith(const std::optional<std::string>& type) {
  if (equals(type, "1")) return 0;
  if (equals(type, "2")) return 1;
  return 2;
}

// The results do not follow the order of the codes: "1" gives 1, "3" gives 0, and anything else,
// missing included, gives 2.
unsigned CarDetailModel::processRelocationWith(const std::optional<std::string>& relocation) {
  if (equals(relocation, "1")) return 1;
  if (equals(relocation, "3")) return 0;
  return 2;
}

unsigned CarDetailModel::processAcutionStateWithState(const std::optional<std::string>& served) {
  if (!served) return 3;
  // The number is tested before the texts, so "0" and negative values give 0. "1" gives 1, "3"
  // gives 2, and "2" falls through to 3 like a missing state.
  if (platform::integerValue(*served) < 1) return 0;
  if (*served == "1") return 1;
  if (*served == "3") return 2;
  return 3;
}

std::string CarDetailModel::processDocumentProvided(const std::optional<std::string>& code) {
  static const char* const kTexts[] = {"无意义",           "证件即时提供",     "提车后1天内提供",
                                       "提车后2天内提供",  "提车后3天内提供",  "提车后视情况商定",
                                       "证件过户前1天联系提供", "证件过户前2天联系提供"};
  // The test for one digit from 0 to 7 keeps the index inside the eight texts. "8", "12" and a
  // missing code fall to the text below.
  if (code && code->size() == 1 && (*code)[0] >= '0' && (*code)[0] <= '7') return kTexts[(*code)[0] - '0'];
  return "待商定";
}

std::string CarDetailModel::processExpectTransferExpired(const std::optional<std::string>& days) {
  if (equals(days, "0")) return "无要求";
  return "取证后" + textOf(days) + "天内完成过户";
}

long CarDetailModel::judgeReportType() const {
  const long mustView = conditionGrade == "需看车" ? 1 : 0;
  // Two independent flags in one number: 2 for isNewCar and 1 for a car that must be viewed, so 3
  // means both.
  return (isNewCar ? 2 : 0) + mustView;
}

std::string CarDetailModel::processCarLevel() const {
  // A car that must be viewed but has a small grade of its own shows that grade.
  if (conditionGrade == "需看车" && conditionGradeSmall == "无评级") return "需看车";
  return conditionGradeSmall;
}

std::string CarDetailModel::processTransferAddress(const std::string& text) {
  // Only a text that ends in a bar and holds more than the bar is taken: "a|b|" becomes two lines,
  // "a" and "b". Anything else gives a single space. The length test comes first, so back() is not
  // reached on an empty text.
  if (platform::utf16Length(text) <= 1 || text.back() != '|') return " ";
  std::string out = text.substr(0, text.size() - 1);
  for (auto& c : out)
    if (c == '|') c = '\n';
  return out;
}

// ---- judgements and the price bar ----------------------------------------------------------------

bool CarDetailModel::judgeIsOverHighTenderPrice() const {
  // Without a positive auctionCount there is no price to judge, so all three judgements answer
  // false.
  if (platform::integerValue(auctionCount) <= 0) return false;
  // Strictly above: a price equal to the highest tender does not count as over it.
  return convertStringToDecimal(highPrice) > convertStringToDecimal(tenderHighPrice);
}

bool CarDetailModel::judgeIsOverResPrice() const {
  if (platform::integerValue(auctionCount) <= 0) return false;
  // A price equal to the reserve counts as meeting it, unlike the tender test above.
  return convertStringToDecimal(highPrice) >= convertStringToDecimal(resPrice);
}

bool CarDetailModel::judgeIsHightest() const {
  if (platform::integerValue(auctionCount) <= 0) return false;
  const Decimal high = convertStringToDecimal(highPrice);
  const Decimal tenderHigh = convertStringToDecimal(tenderHighPrice);
  const Decimal mine = convertStringToDecimal(myPrice);
  const Decimal myTender = convertStringToDecimal(myTenderPrice);
  // A tie goes to the tender: the dealer's tender need only equal the highest tender and the high
  // price, while his live price must be above the highest tender. With both at 5.2, a tender of
  // 5.2 is highest and a live price of 5.2 alone is not.
  return (myTender >= tenderHigh && myTender >= high) || (mine >= high && mine > tenderHigh);
}

int CarDetailModel::calculateBarConstant() const {
  static const int kRandomLengths[] = {60, 70, 80, 90, 100};
  if (platform::floatValue(highPrice) == platform::floatValue(startPrice)) return 37;
  // Seven tenths of the screen width less 30 points: a screen 375 wide gives 241.5, cut to 241.
  if (!isOut && isOverResPrice) return static_cast<int>((platform::environment().screen().width - 30) * 0.7);
  // Picked afresh on each call, so two fillings with the same prices may give bars of different
  // length.
  return kRandomLengths[platform::environment().random32() % 5];
}

// Splits the way from start to reserve into steps of uneven size and returns the running share
// after each one, rising from just above 0 to about 1.
std::vector<float> CarDetailModel::getRandomArrayWithStartPrice(const std::string& start,
                                                                const std::string& reserve) const {
  // The difference as the platform printed and read it back: "%.2f", then single precision.
  char printed[64];
  std::snprintf(printed, sizeof printed, "%.2f",
                static_cast<double>(platform::floatValue(reserve) - platform::floatValue(start)));
  const float difference = platform::floatValue(printed);
  // One step for each 0.05 of the difference, rounded up: from 5.00 to 5.50 gives 10. A reserve at
  // or below the start gives no positive count and so an empty ladder.
  const double steps = std::ceil(difference / 0.05);
  // A price range too wide for a ladder the bar could show is left without one.
  if (!(steps > 0) || steps > 100000) return {};
  const long n = static_cast<long>(steps);
  std::vector<float> parts;
  parts.reserve(static_cast<std::size_t>(n));
  // The parts below come in pairs, so an odd count needs one part of exactly 1/n to make up the
  // number.
  if (n % 2 == 1) parts.push_back(10.0f / (10.0f * n));
  for (long pair = 0; pair < n / 2; ++pair) {
    long r = platform::environment().random32() % 10;
    // With an even count the two parts of a pair always differ in size; with an odd count they may
    // be equal.
    if (n % 2 == 0 && r == 0) r = 1;
    // One part is as much above 1/n as the other is below it, so each pair adds up to 2/n and all
    // parts to 1. With n 10 and r 4 they are 0.14 and 0.06. As r is at most 9, no part reaches
    // zero and the ladder always rises.
    parts.push_back((10.0f + r) / (10.0f * n));
    parts.push_back((10.0f - r) / (10.0f * n));
  }
  // Step i is the sum of the first i + 1 parts (addItemsInArray), kept as a running sum: the
  // same additions in the same order, once each rather than again for every step.
  std::vector<float> ladder;
  ladder.reserve(parts.size());
  float sum = 0;
  // The sum is raised before it is stored, so the first entry is the first part and the last one
  // the whole, within single precision.
  for (const float part : parts) ladder.push_back(sum += part);
  return ladder;
}

float CarDetailModel::addItemsInArray(const std::vector<float>& items, long index) {
  float sum = 0;
  // An index past the end sums every item, and a negative one gives 0.
  for (long i = 0; i <= index && i < static_cast<long>(items.size()); ++i) sum += items[i];
  return sum;
}

// ---- writes from the live page -------------------------------------------------------------------

bool CarDetailModel::applyPriceUpdate(const CarDetailPriceUpdate& u) {
  // The guard is tested before any field is written, so a refused update changes nothing. With
  // 5.30 as the current price, a guard of 5.20 is refused and one of 5.30 passes. An update
  // without a guard price is always applied.
  if (u.guardPrice && convertStringToDecimal(*u.guardPrice) < convertStringToDecimal(currentPriceInLastOperation))
    return false;
  // A field that is not set in the update keeps its value in the model.
  if (u.state) state = *u.state;
  if (u.highPrice) highPrice = *u.highPrice;
  if (u.promotionFee) promotionFee = *u.promotionFee;
  if (u.auctionCount) auctionCount = *u.auctionCount;
  if (u.resPrice) resPrice = *u.resPrice;
  if (u.myPrice) myPrice = *u.myPrice;
  if (u.myTenderPrice) myTenderPrice = *u.myTenderPrice;
  if (u.buyerAgentFee) buyerAgentFee = *u.buyerAgentFee;
  if (u.buyerTradeFee) buyerTradeFee = *u.buyerTradeFee;
  if (u.buyerTotalFee) buyerTotalFee = *u.buyerTotalFee;
  // Moves the mark that later guarded updates are measured against.
  if (u.currentPriceInLastOperation) currentPriceInLastOperation = *u.currentPriceInLastOperation;
  if (u.tenderEndTime) tenderEndTime = *u.tenderEndTime;
  if (u.myInputPrice) myInputPrice = *u.myInputPrice;
  if (u.isAttention) isAttention = *u.isAttention;
  if (u.isPart) isPart = *u.isPart;
  if (u.isHighTenderPrice) isHighTenderPrice = *u.isHighTenderPrice;
  if (u.isOverHighTenderPrice) isOverHighTenderPrice = *u.isOverHighTenderPrice;
  if (u.isOverResPrice) isOverResPrice = *u.isOverResPrice;
  if (u.isHighest) isHighest = *u.isHighest;
  if (u.barConstant) barConstant = *u.barConstant;
  if (u.carConstant) carConstant = *u.carConstant;
  // Must come last, as it reads the prices and the count written above. It also overrides an
  // isHighest carried by the same update.
  if (u.judgeIsHighest) isHighest = judgeIsHightest();
  return true;
}

// May be given a model that goes away before the task runs, since the queue holds it only weakly.
void CarDetailModel::postPriceUpdate(std::weak_ptr<CarDetailModel> model, CarDetailPriceUpdate update,
                                     std::function<void(bool accepted)> applied) {
  // The main queue runs its tasks in the order they were posted, which keeps the arrival order.
  platform::mainQueue().async([model = std::move(model), update = std::move(update), applied = std::move(applied)] {
    auto self = model.lock();
    // With the model gone the update is dropped and applied is not called, so a caller must not
    // wait for it.
    if (!self) return;
    const bool accepted = self->applyPriceUpdate(update);
    // Runs on the main queue after the fields are written, and is told false when the guard
    // refused the update.
    if (applied) applied(accepted);
  });
}

}  // namespace app
