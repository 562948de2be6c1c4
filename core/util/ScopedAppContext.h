// Installs a fresh AppContext for as long as it lives, then destroys it and puts back the one that
// was current before. The shell keeps one for the life of the process; every test case gets its
// own (tests/support's AppTestBase makes it), so singletons start new in each case.
#pragma once

#include "core/util/AppContext.h"

namespace app {

class ScopedAppContext {
 public:
  ScopedAppContext();
  ~ScopedAppContext();
  ScopedAppContext(const ScopedAppContext&) = delete;
  ScopedAppContext& operator=(const ScopedAppContext&) = delete;

  AppContext& context() { return context_; }

 private:
  AppContext context_;
  AppContext* previous_;
};

}  // namespace app
