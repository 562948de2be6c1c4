// The query records the history pages keep: each turns itself into a dictionary for the store
// and is filled back from one. The id decides how histories merge: one row per plate, one per
// car type (or model text), and a new row per second for valuations.
#pragma once

#include <optional>
#include <string>

#include "core/net/ModelBase.h"

namespace app {

class KDMKeyValueStoreModel : public KDMNetworkModelBase {
 public:
  using KDMNetworkModelBase::KDMNetworkModelBase;
  const ModelFields& fields() const override;
  // The record's row id; the base answers its class name.
  virtual std::string storeId() const;

  std::optional<std::string> createDate;  // "%f" seconds since 1970 when saved, or empty
};

}  // namespace app
