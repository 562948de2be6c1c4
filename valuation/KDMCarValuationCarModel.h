// A brand of the valuation's car catalogue: its logo address and name (shown in the brand list; the
// name is what the series and trim requests send) and its id (stored by the subscription editor).
// Filled by reflection: every key is also the member's name, numbers arrive as their text.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMCarValuationCarModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMCarValuationCarModel;
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
        .text("brandImg", &M::brandImg)
        .text("modelname", &M::modelname)
        .text("py", &M::py)
        .text("modelid", &M::modelid)
        .text("order", &M::order)
        .text("kdm_status", &M::kdm_status);
    return table;
  }

  std::optional<std::string> brandImg, modelname, py, modelid, order, kdm_status;
};

}  // namespace app
