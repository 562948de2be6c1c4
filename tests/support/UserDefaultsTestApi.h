// What the user defaults' tests need of their insides: writes that fail as on a full disk.
#pragma once

#include <mutex>

#include "platform/foundation/UserDefaults.h"

namespace app::test {

class UserDefaultsTestApi {
 public:
  // While on, every write of `defaults` fails as a full disk would.
  static void setFailWrites(platform::UserDefaults& defaults, bool fail) {
    std::lock_guard lock(defaults.mutex_);
    defaults.failWrites_ = fail;
  }
};

}  // namespace app::test
