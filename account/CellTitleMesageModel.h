// One row of the more page's menu: what it shows and the name of the page method it performs.
#pragma once

#include <string>

#include "core/net/ModelBase.h"

namespace app {

class CellTitleMesageModel : public KDMNetworkModelBase {
 public:
  CellTitleMesageModel() = default;
  CellTitleMesageModel(std::string title, std::string selector, std::string icon, std::string addMessage)
      : titleKey(std::move(title)),
        selectorKey(std::move(selector)),
        iconImageKey(std::move(icon)),
        addMessageKey(std::move(addMessage)) {}

  std::string titleKey;
  std::string selectorKey;
  std::string iconImageKey;
  std::string addMessageKey;  // "" for none
};

}  // namespace app
