// One traffic violation of a query's answer: where, when, what was done, the penalty points and
// the fine, and whether it has been handled ("0" not yet).
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMIllegalRecord : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMIllegalRecord;
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                         .text("area", &M::area)
                                         .text("date", &M::date)
                                         .text("act", &M::act)
                                         .text("fen", &M::fen)
                                         .text("money", &M::money)
                                         .text("code", &M::code)
                                         .text("handled", &M::handled);
    return table;
  }

  std::optional<std::string> area, date, act, fen, money, code, handled;
};

}  // namespace app
