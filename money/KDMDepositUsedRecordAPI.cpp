/*
 * Builds the request for one page of deposit records and reads its reply. The page's position
 * travels as JSON text inside a parameter, and the cursor that comes back can be passed to
 * setSplitPoint for the next request.
 */
#include "money/KDMDepositUsedRecordAPI.h"

namespace app {

KDMDepositUsedRecordAPI::KDMDepositUsedRecordAPI(std::optional<std::string> sessionId, std::string currentPage,
                                                 std::string pagesize, std::string splitPoint)
    : sessionId_(std::move(sessionId)),
      currentPage_(std::move(currentPage)),
      pagesize_(std::move(pagesize)),
      splitPoint_(std::move(splitPoint)) {}

KDMParams KDMDepositUsedRecordAPI::params() const {
  platform::Json req = {{"currentPage", currentPage_}, {"pageSize", pagesize_}, {"splitPoint", splitPoint_}};
  return {{"sessionId", sessionId_.value_or("")}, {"req", platform::convertJsonToString(req)}};
}

void KDMDepositUsedRecordResponse::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  KDMNetworkResponseBase::initWithDictionary(dictionary);
  if (const auto* records = requiredList(dictionary, "record")) {
    recordArray_ = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<KDMDepositRecordModel>(*records);
  }
  // A missing list doesn't end the method, so the dictionary needs its own check before it is
  // dereferenced. Count and cursor are therefore read even when no records were found.
  if (!dictionary || !dictionary->is_object()) return;
  count_ = platform::stringForKey(*dictionary, "count");
  splitPoint_ = platform::stringForKey(*dictionary, "splitPoint");
}

}  // namespace app
