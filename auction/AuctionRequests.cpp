/*
 * Holds the field table of the calculated price and the parameters and reply handling of the price
 * requests. An accepted calculation reply is read into its data model through that table.
 */
#include "auction/CalculatedPriceModel.h"
#include "auction/KDMCalculatePriceAPI.h"
#include "auction/KDMMarkPriceAPI.h"
#include "core/net/Signatures.h"

namespace app {

const ModelFields& CalculatedPriceModel::fields() const {
  using M = CalculatedPriceModel;
  // Built once and shared by all instances; it starts from a copy of the base's fields, so those
  // are read too.
  static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                       .text("buyerAgentFee", &M::buyerAgentFee)
                                       .text("buyerTradeFee", &M::buyerTradeFee)
                                       .text("buyerTotalFee", &M::buyerTotalFee)
                                       .text("mobilePromotionFee", &M::mobilePromotionFee)
                                       .text("favourableFee", &M::favourableFee);
  return table;
}

KDMParams KDMCalculatePriceAPI::params() const {
  // Both values travel as one JSON text under "req", while the session id stays a parameter beside
  // it.
  const platform::Json req = {{"publishId", auctionId_.value_or("")}, {"myPrice", myPrice_.value_or("")}};
  return {{"req", platform::convertJsonToString(req)}, {"sessionId", sessionId_.value_or("")}};
}

void KDMCalculatePriceResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  // An accepted reply hands over its "data" dictionary itself.
  if (const auto* data = requiredData(dictionary)) data_->reflectDataFromJsonObject(*data);
}

KDMParams KDMMarkPriceAPI::params() const {
  // The price sent and the price in the token must be the same text, so the "0" for a missing
  // price is settled once, before both.
  const std::string price = sellPrice_.value_or("0");
  return {{"source_from", "1"},
          {"publish_id", auctionId_},
          {"sell_price", price},
          {"token", saltedToken({auctionId_, price})},
          {"sessionId", sessionId_.value_or("")}};
}

}  // namespace app
