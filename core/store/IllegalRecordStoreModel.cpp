/*
 * Ties the six texts of a single record to their dictionary keys.
 */
#include "core/store/IllegalRecordStoreModel.h"

namespace app {

const ModelFields& IllegalRecordStoreModel::fields() const {
  using M = IllegalRecordStoreModel;
  // Starts from a copy of the base's table, so "createDate" is included and the base's own table
  // stays as it was.
  static const ModelFields table = ModelFields(KDMKeyValueStoreModel::fields())
                                       .text("content", &M::content)
                                       .text("date", &M::date)
                                       .text("place", &M::place)
                                       .text("cutScore", &M::cutScore)
                                       .text("fine", &M::fine)
                                       .text("isHandled", &M::isHandled);
  return table;
}

}  // namespace app
