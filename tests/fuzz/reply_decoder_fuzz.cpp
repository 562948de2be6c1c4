// Arbitrary bytes as a reply body, through the path every reply takes: decoding, then building
// the reply object of a registered reply class (which reads its members and maps models), with
// a DES key stored so that encrypted payloads are decrypted too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/net/ModelBase.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/ReplyDecoding.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// A car whose photos are cars again, so nested JSON such as {"photos":[{"photos":[]}]} takes the
// mapper through the same field table at each depth.
class FuzzCarModel : public app::KDMNetworkModelBase {
 public:
  const app::ModelFields& fields() const override {
    // Built on the first call and shared by all cars; it holds member pointers, not values, so one
    // table fits every instance.
    static const app::ModelFields table = app::ModelFields()
                                              .text("carName", &FuzzCarModel::carName)
                                              .text("price", &FuzzCarModel::price)
                                              .models("photos", &FuzzCarModel::photos);
    return table;
  }
  std::optional<std::string> carName;
  std::optional<std::string> price;
  std::vector<std::shared_ptr<FuzzCarModel>> photos;
};

class KDMFuzzResponse : public app::KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override {
    KDMNetworkResponseBase::initWithDictionary(dictionary);
    // An absent dictionary becomes a JSON null, so the getters below always have a value to read
    // from.
    const platform::Json dict = dictionary.value_or(platform::Json());
    lastPublishID = platform::stringForKey(dict, "lastPublishID");
    count = platform::integerForKey(dict, "count");
    cars = app::KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<FuzzCarModel>(
        platform::arrayForKey(dict, "list").value_or(platform::Json()));
    // Turns each mapped car back into a dictionary, so the field table is used for writing as well
    // as reading; the result is dropped.
    for (const auto& car : cars) (void)car->dictionaryFromProperties();
  }
  std::optional<std::string> lastPublishID;
  int64_t count = 0;
  std::vector<std::shared_ptr<FuzzCarModel>> cars;
};
KDM_REGISTER_RESPONSE_CLASS(KDMFuzzResponse);

// The reply class is found by name, with "API" standing where the reply has "Response": KDMFuzzAPI
// leads to KDMFuzzResponse. Rename one and the other must follow.
class KDMFuzzAPI : public app::KDMNetworkAPIBase {
 public:
  std::string className() const override { return "KDMFuzzAPI"; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::UserDefaults::reset(std::filesystem::temp_directory_path() / "kdm-fuzz-reply" / "defaults.json");
  app::KDMNetworkAPIBase::configDESKey("fuzz-key");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto decoded = app::decodeReplyValue(body);
  // Text that does not decode, or decodes to an array, number or other non-object, ends here.
  if (!decoded || !decoded->is_object()) return 0;
  static KDMFuzzAPI api;
  (void)api.parseJSON(*decoded);
  return 0;
}
