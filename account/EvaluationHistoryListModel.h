// One month of the dealer's ratings of customer managers, grouped by kind: the managers tipped,
// rated good, rated bad, and the changes of manager (old name, new name with the new city).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/net/ModelBase.h"

namespace app {

class EvaluationHistoryListModel : public KDMNetworkModelBase {
 public:
  EvaluationHistoryListModel() = default;
  // Reads "year", "month", "is_year" and sorts the entries of "pl" by their "appraise": 1 a tip,
  // 2 good, 3 or 10 bad, 11 a change; other kinds are left out.
  explicit EvaluationHistoryListModel(const platform::Json& dictionary);

  std::optional<std::string> year;
  std::optional<std::string> month;
  bool isShowYear = false;
  std::vector<std::string> exceptionalArray;
  std::vector<std::string> highPraiseArray;
  std::vector<std::string> badReviewArray;
  std::vector<std::pair<std::string, std::string>> changeManagerArray;
};

}  // namespace app
