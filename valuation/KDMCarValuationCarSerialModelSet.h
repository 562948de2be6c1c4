// A group of series under the title of its maker.
// Filled by reflection: every key is also the member's name, numbers arrive as their text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/ModelBase.h"
#include "valuation/KDMCarValuationCarSerialModel.h"

namespace app {

class KDMCarValuationCarSerialModelSet : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMCarValuationCarSerialModelSet;
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
        .text("modelname", &M::modelname)
        .models("content", &M::content);
    return table;
  }

  std::optional<std::string> modelname;
  std::vector<std::shared_ptr<KDMCarValuationCarSerialModel>> content;
};

}  // namespace app
