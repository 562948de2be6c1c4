// The charge rules as rows: a section name (built, not shown) and the rows in display order
// (StringModel, SheetModel, LineModel or BlankModel).
#pragma once

#include <memory>
#include <vector>

#include "money/StringModel.h"

namespace app {

class ChargeRulesSectionModel : public KDMNetworkModelBase {
 public:
  std::shared_ptr<StringModel> sectionName;
  std::vector<std::shared_ptr<KDMNetworkModelBase>> sectionArray;
};

}  // namespace app
