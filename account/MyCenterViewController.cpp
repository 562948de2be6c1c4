#include "account/MyCenterViewController.h"

namespace app {

void MyCenterViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("个人中心");
}

}  // namespace app
