// One two-column row of a charge-rule table; a bottom row closes its table.
#pragma once

#include <memory>

#include "money/StringModel.h"

namespace app {

class SheetModel : public KDMNetworkModelBase {
 public:
  SheetModel() : leftSheetContent(std::make_shared<StringModel>()), rightSheetContent(std::make_shared<StringModel>()) {}
  std::shared_ptr<StringModel> leftSheetContent;
  std::shared_ptr<StringModel> rightSheetContent;
  bool isBottom = false;
};

}  // namespace app
