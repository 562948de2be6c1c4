// The upload and application requests of the auction-authority application.
#include <turbojpeg.h>

#include <map>
#include <memory>

#include "account/KDMApplyAuctionAuthorityAPI.h"
#include "account/KDMUploadImageAPI.h"
#include "core/net/Signatures.h"
#include "platform/net/ImageDecoder.h"

namespace app {

// Turns pictures into JPEG upload data and assembles the parameters of the upload and application
// requests. The upload request encodes its picture once, in its constructor through
// jpegRepresentation, and params() only copies the finished bytes. Its response gives back an
// image URI under "pic". Application requests come from two factories, person and merchant, which
// fill different fields of the same class, and a common params() sends all of them with a
// signature.
std::optional<std::string> jpegRepresentation(const platform::Image& image, double quality) {
  // A picture from a file holds its encoded bytes only: they are decoded here, whole as far as
  // the pixel cap allows (a camera photo beyond it at a JPEG scale step).
  const auto decoded = platform::ImageDecoder::pixelsOf(image);
  if (!decoded) return std::nullopt;
  const auto* pixels = decoded->pixels();
  const int width = decoded->pixelWidth(), height = decoded->pixelHeight();
  // Four bytes per pixel are needed: 100 by 50 takes 20000. Widening to size_t before multiplying
  // keeps large pictures from overflowing int.
  if (!pixels || width <= 0 || height <= 0 ||
      pixels->size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return std::nullopt;
  }
  // The deleter releases the encoder on each return below. unique_ptr does not call it when
  // creating the encoder failed.
  std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
  if (!encoder) return std::nullopt;
  // A null buffer makes tjCompress2 allocate the output itself, and tjFree has to release it.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Adding 0.5 rounds instead of cutting off: 0.29 * 100 falls just under 29 in floating point and
  // would otherwise become 28. The clamp keeps the result in the 1 to 100 range TurboJPEG accepts,
  // so 0 becomes 1.
  const int q = std::clamp(static_cast<int>(quality * 100 + 0.5), 1, 100);
  const int failed = tjCompress2(encoder.get(), pixels->data(), width, width * 4, height, TJPF_RGBA, &out, &size,
                                 TJSAMP_420, q, TJFLAG_ACCURATEDCT);
  std::optional<std::string> bytes;
  // The size is passed explicitly because JPEG data contains zero bytes. The copy must be made
  // before the buffer is freed.
  if (!failed && out) bytes = std::string(reinterpret_cast<const char*>(out), size);
  // Also reached after a failed compression, which may already have allocated the buffer.
  if (out) tjFree(out);
  return bytes;
}

KDMUploadImageAPI::KDMUploadImageAPI(platform::Image image, std::string app, std::string key)
    : app_(std::move(app)), key_(std::move(key)), jpeg_(jpegRepresentation(image, kJpegQuality)) {}

KDMParams KDMUploadImageAPI::params() const {
  KDMParams params = {{"app", app_}, {"key", key_}};
  // When encoding failed, "pic" is left out entirely and the other two parameters are still
  // returned.
  if (jpeg_) params.emplace("pic", KDMUploadData{*jpeg_});
  return params;
}

void KDMUploadImageResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // A reply that is missing or not an object leaves imageURI_ as it was.
  if (dictionary && dictionary->is_object()) imageURI_ = platform::stringForKey(*dictionary, "pic");
}

std::shared_ptr<KDMApplyAuctionAuthorityAPI> KDMApplyAuctionAuthorityAPI::person(Text identity, Text phoneNumber,
                                                                                Text frontImageURI, Text backImageURI,
                                                                                Text groupImageURI) {
  // The licence, organization and tax fields stay unset here, and params() sends them as empty
  // strings.
  auto api = std::make_shared<KDMApplyAuctionAuthorityAPI>();
  api->type = "1";
  api->identity = std::move(identity);
  api->phoneNumber = std::move(phoneNumber);
  api->frontImageURI = std::move(frontImageURI);
  api->backImageURI = std::move(backImageURI);
  api->groupImageURI = std::move(groupImageURI);
  return api;
}

std::shared_ptr<KDMApplyAuctionAuthorityAPI> KDMApplyAuctionAuthorityAPI::merchant(
    Text identity, Text phoneNumber, Text license, Text licenseImageURI, Text organizationImageURI,
    Text taxRegisterationImageURI) {
  auto api = std::make_shared<KDMApplyAuctionAuthorityAPI>();
  api->type = "2";
  api->identity = std::move(identity);
  api->phoneNumber = std::move(phoneNumber);
  api->license = std::move(license);
  api->licenseImageURI = std::move(licenseImageURI);
  api->organizationImageURI = std::move(organizationImageURI);
  api->taxRegisterationImageURI = std::move(taxRegisterationImageURI);
  return api;
}

KDMParams KDMApplyAuctionAuthorityAPI::params() const {
  // All ten fields are present for both types, with "" for those not set.
  const std::map<std::string, std::string> fields = {
      {"type", type},
      {"mobilephone", phoneNumber.value_or("")},
      {"number", identity.value_or("")},
      {"license_no", license.value_or("")},
      {"pic_1_1", frontImageURI.value_or("")},
      {"pic_1_2", backImageURI.value_or("")},
      {"pic_3_1", groupImageURI.value_or("")},
      {"pic_2_1", licenseImageURI.value_or("")},
      {"pic_2_2", organizationImageURI.value_or("")},
      {"pic_2_3", taxRegisterationImageURI.value_or("")},
  };
  KDMParams params;
  for (const auto& [key, value] : fields) params.emplace(key, value);
  // The signature is computed over the same map that was just copied, so it covers each field
  // except "sn" itself. A new field belongs in the map, not directly in params, or it would go
  // unsigned.
  params.emplace("sn", crmTokenWithParams(fields));
  return params;
}

}  // namespace app
