/*
 * Supplies what the record models share: the "createDate" entry their tables start from, and a
 * default id.
 */
#include "core/store/KDMKeyValueStoreModel.h"

namespace app {

const ModelFields& KDMKeyValueStoreModel::fields() const {
  static const ModelFields table = ModelFields().text("createDate", &KDMKeyValueStoreModel::createDate);
  return table;
}

std::string KDMKeyValueStoreModel::storeId() const { return "KDMKeyValueStoreModel"; }

}  // namespace app
