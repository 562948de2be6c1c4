// The deposit records request ("Deposit/UsedRecord.ashx"), one page after a cursor, and its
// reply: the total count, the cursor for the next page and the page's records.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/NetworkAPIBase.h"
#include "core/net/NetworkResponseBase.h"
#include "money/KDMDepositRecordModel.h"

namespace app {

class KDMDepositUsedRecordAPI : public KDMNetworkAPIBase {
 public:
  KDMDepositUsedRecordAPI(std::optional<std::string> sessionId, std::string currentPage, std::string pagesize,
                          std::string splitPoint);
  std::string className() const override { return "KDMDepositUsedRecordAPI"; }
  std::string classApiPath() const override { return "Deposit/UsedRecord.ashx"; }
  // "sessionId" and "req" = the JSON of "currentPage", "pageSize" and "splitPoint", all texts.
  KDMParams params() const override;

  const std::optional<std::string>& sessionId() const { return sessionId_; }
  const std::string& currentPage() const { return currentPage_; }
  void setCurrentPage(std::string page) { currentPage_ = std::move(page); }
  const std::string& pagesize() const { return pagesize_; }
  void setPagesize(std::string size) { pagesize_ = std::move(size); }
  const std::string& splitPoint() const { return splitPoint_; }
  void setSplitPoint(std::string cursor) { splitPoint_ = std::move(cursor); }

 private:
  std::optional<std::string> sessionId_;
  std::string currentPage_;
  std::string pagesize_;
  std::string splitPoint_;
};

class KDMDepositUsedRecordResponse : public KDMNetworkResponseBase {
 public:
  void initWithDictionary(const std::optional<platform::Json>& dictionary) override;
  const std::optional<std::string>& count() const { return count_; }
  // None when the reply has no cursor.
  const std::optional<std::string>& splitPoint() const { return splitPoint_; }
  const std::vector<std::shared_ptr<KDMDepositRecordModel>>& recordArray() const { return recordArray_; }

 private:
  std::optional<std::string> count_;
  std::optional<std::string> splitPoint_;
  std::vector<std::shared_ptr<KDMDepositRecordModel>> recordArray_;
};
KDM_REGISTER_RESPONSE_CLASS(KDMDepositUsedRecordResponse);

}  // namespace app
