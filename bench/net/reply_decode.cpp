// Decoding and mapping a car-list reply of 20 cars (about 30 KB) against the JSON parse alone.
#include <benchmark/benchmark.h>

#include <string>

#include "core/net/ModelBase.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/ReplyDecoding.h"

namespace {

using platform::Json;

// A car row as the car lists serve it: forty text members.
class BenchCarModel : public app::KDMNetworkModelBase {
 public:
  using M = BenchCarModel;
  const app::ModelFields& fields() const override {
    // Built on the first call and shared by all rows: member pointers name a member without tying
    // it to one object. A new text member needs an entry here as well as its declaration below.
    static const app::ModelFields table = app::ModelFields()
        .text("tvaid", &M::tvaid).text("publishID", &M::publishID).text("carSourceID", &M::carSourceID)
        .text("auctionName", &M::auctionName).text("mile", &M::mile).text("color", &M::color)
        .text("registDate", &M::registDate).text("priceStartTime", &M::priceStartTime)
        .text("priceStopTime", &M::priceStopTime).text("isAttention", &M::isAttention)
        .text("cityName", &M::cityName).text("brandName", &M::brandName).text("carPlaceCity", &M::carPlaceCity)
        .text("plateStrFirstWord", &M::plateStrFirstWord).text("conditionGrade", &M::conditionGrade)
        .text("startPrice", &M::startPrice).text("resPrice", &M::resPrice).text("isOut", &M::isOut)
        .text("productType", &M::productType).text("payType", &M::payType).text("canAuction", &M::canAuction)
        .text("isNewCar", &M::isNewCar).text("myPrice", &M::myPrice).text("highPrice", &M::highPrice)
        .text("auctionCount", &M::auctionCount).text("state", &M::state).text("isPart", &M::isPart)
        .text("tenderEndTime", &M::tenderEndTime).text("isSeller", &M::isSeller).text("chanelId", &M::chanelId)
        .text("channelName", &M::channelName).text("cityID", &M::cityID).text("promotionFee", &M::promotionFee)
        .text("isPartner", &M::isPartner).text("isFee", &M::isFee).text("marketName", &M::marketName)
        .text("lng", &M::lng).text("lat", &M::lat).text("picUrl", &M::picUrl).text("sourceFrom", &M::sourceFrom);
    return table;
  }
  std::optional<std::string> tvaid, publishID, carSourceID, auctionName, mile, color, registDate, priceStartTime,
      priceStopTime, isAttention, cityName, brandName, carPlaceCity, plateStrFirstWord, conditionGrade, startPrice,
      resPrice, isOut, productType, payType, canAuction, isNewCar, myPrice, highPrice, auctionCount, state, isPart,
      tenderEndTime, isSeller, chanelId, channelName, cityID, promotionFee, isPartner, isFee, marketName, lng, lat,
      picUrl, sourceFrom;
};

class KDMBenchCarListResponse : public app::KDMNetworkResponseBase {
 public:
  // Looks up its keys directly in the dictionary it is given. The reply keeps them inside "data",
  // so that inner object is what has to arrive here, not the whole reply.
  void initWithDictionary(const std::optional<Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    // A null value stands in for a missing dictionary. In nlohmann's library find() on null
    // returns end(), so the list step is skipped and cars stays empty. The reference below also
    // saves copying the dictionary.
    static const Json none;
    const Json& dict = dictionary ? *dictionary : none;
    lastPublishID = platform::stringForKey(dict, "lastPublishID");
    // Read in place, as the car lists read theirs.
    if (const auto list = dict.find("list"); list != dict.end())
      cars = app::KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<BenchCarModel>(*list);
  }
  std::optional<std::string> lastPublishID;
  std::vector<std::shared_ptr<BenchCarModel>> cars;
};
// The registration and className() below are all that ties the API to this response here, so
// rename them with care and together.
KDM_REGISTER_RESPONSE_CLASS(KDMBenchCarListResponse);

class KDMBenchCarListAPI : public app::KDMNetworkAPIBase {
 public:
  std::string className() const override { return "KDMBenchCarListAPI"; }
};

std::string carListReply() {
  Json list = Json::array();
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    Json car;
    // Each key the model reports first gets a filler value, such as "color-3" in row 3. The lines
    // below then overwrite some of them with realistic values, so they have to come after this
    // loop.
    for (const auto& name : BenchCarModel().propertyKeys()) car[name] = name + "-" + n;
    car["auctionName"] = "奥迪A6L 2014款 TFSI 标准型 自动 豪华型 " + n;
    // Runs from 3.5 in row 0 to 22.5 in row 19, while the model declares mile as text, so the
    // mapping meets a number where it holds a string.
    car["mile"] = 3.5 + i;  // numbers arrive as numbers now and then
    car["startPrice"] = "12.35";
    car["cityName"] = "北京";
    car["picUrl"] = "http://127.0.0.1:8100/Images/cars/2016/05/" + n + "/front_medium_0123456789abcdef.jpg";
    car["registDate"] = "2014-05-01";
    car["priceStartTime"] = "2016-05-12 10:00:00";
    car["priceStopTime"] = "2016-05-12 10:30:00";
    list.push_back(car);
  }
  // nlohmann turns a braced list into an object when every item is a pair starting with a string,
  // which holds for the outer braces and for "data".
  Json reply = {{"result", "0"}, {"message", ""}, {"data", {{"lastPublishID", "88231"}, {"list", list}}}};
  return reply.dump(2);  // a little whitespace, as servers send
}

void BM_DecodeAndMapCarList(benchmark::State& state) {
  const std::string text = carListReply();
  KDMBenchCarListAPI api;
  std::size_t cars = 0;
  for (auto _ : state) {
    // Decoded afresh in each round because parseJSON is handed the value by move, leaving nothing
    // to reuse. Building the text stays outside the timing.
    auto decoded = app::decodeReplyValue(text);
    // The cast relies on parseJSON having created the response class registered above.
    auto reply = std::dynamic_pointer_cast<KDMBenchCarListResponse>(api.parseJSON(std::move(*decoded)));
    cars = reply->cars.size();
    benchmark::DoNotOptimize(reply);
  }
  // The count starts at 0 and is overwritten in each round, so this checks the last mapping, once
  // the timing is over.
  if (cars != 20) state.SkipWithError("the reply did not map 20 cars");
  // Bytes are those of the indented text, whitespace included.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["reply_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeAndMapCarList)->Unit(benchmark::kMicrosecond);

// The baseline: it parses the same text without building any models, so the time the benchmark
// above takes beyond this is the price of decoding and mapping on top of a plain parse.
void BM_NlohmannParseOnly(benchmark::State& state) {
  const std::string text = carListReply();
  for (auto _ : state) {
    auto parsed = Json::parse(text);
    benchmark::DoNotOptimize(parsed);
  }
  // Counted the same way as above, so the two byte rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["reply_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_NlohmannParseOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
