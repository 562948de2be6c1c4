#include "mycars/MyCarsPages.h"

#include <memory>

#include "core/PageClassRegistry.h"
#include "discovery/AttentionCarTableViewCell.h"
#include "mycars/MyCarViewController.h"

namespace app {

void registerMyCarsPages() {
  registerPageClass("MyCarViewController", [] { return std::make_shared<MyCarViewController>(); });
  MyCarViewController::registerLayout();
  AttentionCarTableViewCell::registerLayout();
}

}  // namespace app
