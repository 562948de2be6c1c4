// Decoding and mapping one car's detail reply and its version 3 report (about forty photos), as
// the demo marketplace serves them, against nlohmann's parse alone of the same text. Mapping
// means the reply object with its server model, then the display model filled from it.
#include <benchmark/benchmark.h>

#include <string>

#include "cardetail/CarDetailModel.h"
#include "cardetail/CarReportModel.h"
#include "cardetail/KDMCarReportV3API.h"
#include "core/net/ReplyDecoding.h"
#include "demo/CarCatalogue.h"
#include "demo/CarDetailEndpoints.h"

namespace {

using platform::Json;

// Built on the first call and kept until exit, so the car picked by reportCar and the report made
// in reportReply come from one catalogue.
const demo::CarCatalogue& catalogue() {
  static const demo::CarCatalogue cars("http://127.0.0.1:8100");
  return cars;
}

// The seeded car with the most photos in a version 3 report.
demo::CatalogueCar reportCar() {
  // With no version 3 car holding a photo, this default car is what comes back. The strict
  // comparison keeps the first of equals: of photo counts 12, 40, 40 the second car wins.
  demo::CatalogueCar best;
  for (const auto& car : catalogue().cars())
    if (car.reportVersion == 3 && car.photoCount > best.photoCount) best = car;
  return best;
}

// Wraps the data in the envelope that parseJSON is given, with result "0" and an empty message.
std::string reply(const Json& data) {
  return Json({{"result", "0"}, {"message", ""}, {"data", data}}).dump(2);  // a little whitespace, as servers send
}

std::string detailReply() { return reply(demo::carDetailJson(reportCar(), demo::kDemoDealerUserId)); }
std::string reportReply() { return reply(demo::carReportV3Json(catalogue(), reportCar())); }

void BM_DecodeAndMapDetail(benchmark::State& state) {
  // The text is made before the loop, so building and dumping the reply stay out of the time.
  const std::string text = detailReply();
  app::KDMCarDetailAPI api(std::nullopt, std::nullopt);
  // One model is refilled on every pass, so its construction is not timed.
  auto model = std::make_shared<app::CarDetailModel>();
  for (auto _ : state) {
    // The decoded value is moved into parseJSON below, so each pass has to decode the text afresh.
    auto decoded = app::decodeReplyValue(text);
    auto response = std::dynamic_pointer_cast<app::KDMCarDetailResponse>(api.parseJSON(std::move(*decoded)));
    model->processServerOriginalModelForShowWith(*response->originalDetailModel());
    benchmark::DoNotOptimize(model->barConstant);
  }
  // Looks at the model as the last pass left it, so that a mapping that filled nothing does not
  // pass as a fast one.
  if (model->publishID != reportCar().publishId) state.SkipWithError("the detail did not map");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["reply_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeAndMapDetail)->Unit(benchmark::kMicrosecond);

void BM_DecodeAndMapReportV3(benchmark::State& state) {
  const std::string text = reportReply();
  app::KDMCarReportV3API api(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  auto model = std::make_shared<app::CarReportModel>();
  for (auto _ : state) {
    auto decoded = app::decodeReplyValue(text);
    auto response = std::dynamic_pointer_cast<app::KDMCarReportResponse>(api.parseJSON(std::move(*decoded)));
    model->processServerOriginalModelV3ForShowWith(*response->originalReportModel());
    benchmark::DoNotOptimize(model->v3ProcedureAndConditionArray.data());
  }
  // The two arrays and one more photo must add up to the car's count: for 40 photos they hold 39
  // between them.
  const std::size_t photos = model->v3ProcedureAndConditionArray.size() + model->v3ConfigPicUrlArray.size() + 1;
  if (photos != static_cast<std::size_t>(reportCar().photoCount)) state.SkipWithError("the report did not map");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["reply_bytes"] = static_cast<double>(text.size());
  state.counters["photos"] = static_cast<double>(photos);
}
BENCHMARK(BM_DecodeAndMapReportV3)->Unit(benchmark::kMicrosecond);

// The baseline for the two benchmarks above. The parsed value is destroyed at the end of each
// pass, so freeing it is timed too.
void parseOnly(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto parsed = Json::parse(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["reply_bytes"] = static_cast<double>(text.size());
}

// The temporary text outlives the whole call, so parseOnly can hold it by reference.
void BM_NlohmannParseOnlyDetail(benchmark::State& state) { parseOnly(state, detailReply()); }
BENCHMARK(BM_NlohmannParseOnlyDetail)->Unit(benchmark::kMicrosecond);

void BM_NlohmannParseOnlyReportV3(benchmark::State& state) { parseOnly(state, reportReply()); }
BENCHMARK(BM_NlohmannParseOnlyReportV3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
