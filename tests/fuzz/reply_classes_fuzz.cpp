// Arbitrary bytes as a reply to a request of any class: the first byte picks the reply class
// (every one the app registers, in a header or a source file, found by name as the request layer
// finds it), the rest is the body, decoded and read into that class as a real reply is, DES
// payloads included; then judged as the request layer judges it before a page sees it (does it
// claim success, and does it lack the payload or the list its class must read).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "ReplyClasses.h"
#include "core/net/NetworkAPIBase.h"
#include "core/net/ReplyDecoding.h"
#include "platform/foundation/UserDefaults.h"

namespace {

class KDMFuzzAnyAPI : public app::KDMNetworkAPIBase {
 public:
  explicit KDMFuzzAnyAPI(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

// The request class whose reply is `replyClass`: every "Response" back to "API".
std::string requestClassOf(std::string name) {
  for (auto at = name.find("Response"); at != std::string::npos; at = name.find("Response", at + 3)) {
    name.replace(at, 8, "API");
  }
  return name;
}

constexpr std::size_t kClassCount = std::size(kdm_fuzz::kReplyClasses);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::UserDefaults::reset(std::filesystem::temp_directory_path() / "kdm-fuzz-replies" / "defaults.json");
  app::KDMNetworkAPIBase::configDESKey("fuzz-key");
  for (const char* name : kdm_fuzz::kReplyClasses) {
    if (!app::KDMNetworkResponseBase::responseClassForAPIClass(requestClassOf(name))) {
      std::fprintf(stderr, "reply class %s is not found from its request class\n", name);
      std::abort();
    }
  }
  // Which classes the first byte picks, in its order, so a run shows what it reaches.
  std::fprintf(stderr, "%zu reply classes:", kClassCount);
  for (const char* name : kdm_fuzz::kReplyClasses) std::fprintf(stderr, " %s", name);
  std::fprintf(stderr, "\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* name = kdm_fuzz::kReplyClasses[data[0] % kClassCount];
  auto decoded = app::decodeReplyValue(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (!decoded || !decoded->is_object()) return 0;
  const KDMFuzzAnyAPI api(requestClassOf(name));
  const auto response = api.parseJSON(std::move(*decoded));
  if (!response) std::abort();
  // What is found missing is named by its key.
  if (response->claimsSuccess()) {
    const auto& payload = response->missingPayload();
    const auto& list = response->missingList();
    if ((payload && payload->empty()) || (list && list->empty())) std::abort();
  }
  return 0;
}
