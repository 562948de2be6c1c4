// Arbitrary bytes as the reply of every car detail and report request: decoding, the reply
// objects with their server models, and the display models filled from them, including the
// damage-point readers over point lists of any length.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cardetail/CarDetailModel.h"
#include "cardetail/CarReportModel.h"
#include "cardetail/KDMCarReportV3API.h"
#include "cardetail/KDMMyBoughtCarDetailAPI.h"
#include "cardetail/KDMMySoldCarDetailAPI.h"
#include "core/net/ReplyDecoding.h"

namespace {

// Results are thrown away, so a bad read shows only as a crash or a sanitizer report. Null entries
// in the list are skipped.
void readPoints(const std::vector<std::shared_ptr<app::DamageImageModel>>& photos) {
  for (const auto& photo : photos) {
    if (!photo) continue;
    // Runs one index past the last colour: three colours give 0 to 3, and an empty list still asks
    // for index 0.
    for (std::size_t i = 0; i < photo->pointColorArray.size() + 1; ++i) {
      (void)photo->pointAt(i);
      (void)photo->isImportantPointAt(i);
      (void)photo->pointDetailAt(i);
      (void)photo->pointDirectionAt(i);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A view, not a copy: the bytes belong to the fuzzer, have no closing zero and last only for
  // this call.
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto decoded = app::decodeReplyValue(body);
  // Valid JSON that is an array, number or string stops here too; the parsers below are given
  // objects only.
  if (!decoded || !decoded->is_object()) return 0;

  // Built once, by the first input to get this far, then reused by later inputs.
  static app::KDMCarDetailAPI live(std::nullopt, std::nullopt);
  static app::KDMMyBidCarDetailAPI bid(std::nullopt, std::nullopt);
  static app::KDMMyBoughtCarDetailAPI bought(std::nullopt, std::nullopt);
  static app::KDMMySoldCarDetailAPI sold(std::nullopt, std::nullopt);
  const app::KDMNetworkAPIBase* const apis[] = {&live, &bid, &bought, &sold};
  for (const app::KDMNetworkAPIBase* api : apis) {
    auto reply = std::dynamic_pointer_cast<app::KDMCarDetailResponse>(api->parseJSON(*decoded));
    // A reply of another type or without a model skips this request only; the rest still parse the
    // same object.
    if (!reply || !reply->originalDetailModel()) continue;
    auto model = std::make_shared<app::CarDetailModel>();
    model->processServerOriginalModelForShowWith(*reply->originalDetailModel());
    app::BoughtCarDetailModel order(reply->originalDict().value_or(platform::Json()));
    (void)order.processTotlePrice();
  }

  static app::KDMCarReportAPI v2(std::nullopt, std::nullopt, std::nullopt);
  static app::KDMCarReportV3API v3(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  // One report serves both versions, so the V3 fill lands on whatever the v2 fill left.
  auto report = std::make_shared<app::CarReportModel>();
  if (auto reply = std::dynamic_pointer_cast<app::KDMCarReportResponse>(v2.parseJSON(*decoded))) {
    report->processServerOriginalModelForShowWith(*reply->originalReportModel());
    for (unsigned long type = 0; type < 4; ++type) report->processDataArrayWith(type);
  }
  if (auto reply = std::dynamic_pointer_cast<app::KDMCarReportResponse>(v3.parseJSON(*decoded))) {
    report->processServerOriginalModelV3ForShowWith(*reply->originalReportModel());
    // Read only after the V3 fill above.
    readPoints(report->v3ProcedureAndConditionArray);
    readPoints(report->v3ConfigPicArray);
    readPoints(report->v3OtherPicArray);
  }
  return 0;
}
