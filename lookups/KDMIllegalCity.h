// A city of the violation lookups' city list, with the numbers it needs to query violations
// ("1" needed): classa for the identification number, engine for the engine number.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMIllegalCity : public KDMNetworkModelBase {
 public:
  const ModelFields& fields() const override {
    using M = KDMIllegalCity;
    static const ModelFields table = ModelFields(KDMNetworkModelBase::fields())
                                         .text("city_code", &M::city_code)
                                         .text("city_name", &M::city_name)
                                         .text("classa", &M::classa)
                                         .text("classno", &M::classno)
                                         .text("engine", &M::engine)
                                         .text("engineno", &M::engineno)
                                         .text("regist", &M::regist)
                                         .text("registno", &M::registno);
    return table;
  }

  std::optional<std::string> city_code, city_name, classa, classno, engine, engineno, regist, registno;
};

}  // namespace app
