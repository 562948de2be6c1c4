/*
 * Ties the valuation form's class name to a factory that makes a new controller per call.
 */
#include "valuation/ValuationPages.h"

#include "core/PageClassRegistry.h"
#include "valuation/CarValuationController.h"

namespace app {

void registerValuationPages() {
  registerPageClass("CarValuationController", [] { return std::make_shared<CarValuationController>(); });
}

}  // namespace app
