#include "mycars/MyCarsPages.h"

#include <memory>

#include "core/PageClassRegistry.h"
#include "discovery/AttentionCarTableViewCell.h"
#include "mycars/CarPageModes.h"
#include "mycars/MyCarViewController.h"
#include "mycars/SoldTableViewCell.h"

namespace app {

void registerMyCarsPages() {
  registerPageClass("MyCarViewController", [] { return std::make_shared<MyCarViewController>(); });
  MyCarViewController::registerLayout();
  AttentionCarTableViewCell::registerLayout();
  SoldTableViewCell::registerLayout();
  // The car page runs its bid, bought and sold modes with the handlers of my cars.
  installMyCarsCarPageModes();
}

}  // namespace app
