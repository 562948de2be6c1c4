/*
 * Copies a violation reply into plain members, handing the "list" entries to the model base, which
 * builds the records from them.
 */
#include "lookups/KDMIllegalCityRecords.h"

namespace app {

KDMIllegalCityRecords::KDMIllegalCityRecords(const platform::Json& dictionary) {
  // Anything but an object leaves the counts 0 and the list empty.
  if (!dictionary.is_object()) return;
  city = platform::stringForKey(dictionary, "city");
  count = platform::integerForKey(dictionary, "count");
  cutPoint = platform::integerForKey(dictionary, "score");
  fine = platform::integerForKey(dictionary, "fine");
  if (auto list = platform::arrayForKey(dictionary, "list")) {
    records = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMIllegalRecord>(*list);
  }
  isAttention = platform::stringForKey(dictionary, "isAttention");
}

}  // namespace app
