#include "core/util/ScopedAppContext.h"

namespace app {

ScopedAppContext::ScopedAppContext() : previous_(AppContext::install(&context_)) {}

ScopedAppContext::~ScopedAppContext() {
  // The objects go while this context is still current, so what they do on the way out (cancel a
  // request, remove an observer) reaches their own context and not the previous one.
  context_.clear();
  AppContext::install(previous_);
}

}  // namespace app
