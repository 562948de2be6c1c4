// A trim of one series: its id (sent to the price request and kept in the history) and its name.
// Filled by reflection: every key is also the member's name, numbers arrive as their text.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMCarValuationCarSerialTrimModel : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMCarValuationCarSerialTrimModel;
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
        .text("fld_trimid", &M::fld_trimid)
        .text("fld_trim", &M::fld_trim)
        .text("fld_ccsj", &M::fld_ccsj)
        .text("fld_cxnk", &M::fld_cxnk)
        .text("fld_redcode", &M::fld_redcode)
        .text("fld_makeid", &M::fld_makeid)
        .text("fld_modelid", &M::fld_modelid);
    return table;
  }

  std::optional<std::string> fld_trimid, fld_trim, fld_ccsj, fld_cxnk, fld_redcode, fld_makeid, fld_modelid;
};

}  // namespace app
