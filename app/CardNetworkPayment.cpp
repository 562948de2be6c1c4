/*
 * Makes a payment sheet whose pay step posts the order number as one form field and turns whatever
 * comes back into a single yes or no through `done`.
 */
#include "app/CardNetworkPayment.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "KdmConfig.h"
#include "platform/foundation/Json.h"
#include "platform/net/HttpClient.h"

namespace app {

std::shared_ptr<platform::CardPaymentSheetPlugin> cardNetworkPaymentPlugin() {
  return std::make_shared<platform::CardPaymentSheetPlugin>([](const std::string& tn, std::function<void(bool paid)> done) {
    // The card network pays the order when asked at its address with the order's number.
    platform::HttpRequest request;
    request.method = "POST";
    request.url = kdm_config::kCardNetworkUrl;
    request.fields = {{"tn", tn}};
    platform::HttpCallbacks callbacks;
    // `done` is copied into both callbacks, so a reply and a failed request each report back
    // through it.
    callbacks.completion = [done](const platform::HttpResponse& response) {
      auto reply = platform::parseJsonValue(response.body);
      // Paid needs a readable reply whose "result" is the text "0"; an unparsable body, a missing
      // key or another value counts as not paid.
      done(reply && platform::stringForKey(*reply, "result") == std::optional<std::string>("0"));
    };
    callbacks.error = [done](const platform::HttpError&) { done(false); };
    platform::httpClient().start(std::move(request), std::move(callbacks));
  });
}

}  // namespace app
