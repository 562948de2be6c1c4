// A series of one brand: its id and name (sent in the trim request); carmodelid is what the
// subscription editor stores as its series code.
// Filled by reflection: every key is also the member's name, numbers arrive as their text.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMCarValuationCarSerialModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMCarValuationCarSerialModel;
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
        .text("serialid", &M::serialid)
        .text("serialname", &M::serialname)
        .text("fld_type", &M::fld_type)
        .text("fld_makeid", &M::fld_makeid)
        .text("modelname", &M::modelname)
        .text("kdm_status", &M::kdm_status)
        .text("modelid", &M::modelid)
        .text("order", &M::order)
        .text("fld_make", &M::fld_make)
        .text("carmodelid", &M::carmodelid);
    return table;
  }

  std::optional<std::string> serialid, serialname, fld_type, fld_makeid, modelname, kdm_status, modelid, order, fld_make, carmodelid;
};

}  // namespace app
