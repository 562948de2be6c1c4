/*
 * Keeps the handler sets in a map held by the current app context: installing replaces the mode's
 * whole entry, and lookup only reads.
 */
#include "auction/CarPageModeHandlers.h"

#include <map>

#include "core/util/AppContext.h"

namespace app {
namespace {

struct CarPageModeHandlerSlots {
  std::map<unsigned long, CarPageModeHandlers> byMode;
};

CarPageModeHandlerSlots& slots() { return AppContext::current().shared<CarPageModeHandlerSlots>(); }

}  // namespace

void setCarPageModeHandlers(unsigned long mode, CarPageModeHandlers handlers) {
  slots().byMode[mode] = std::move(handlers);
}

const CarPageModeHandlers* carPageModeHandlers(unsigned long mode) {
  auto& byMode = slots().byMode;
  auto found = byMode.find(mode);
  // The pointer leads into the map itself, so a later install for the same mode changes what it
  // shows.
  return found == byMode.end() ? nullptr : &found->second;
}

}  // namespace app
