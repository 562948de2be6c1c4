#include "account/MoreViewController.h"

namespace app {

void MoreViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("更多");
}

}  // namespace app
