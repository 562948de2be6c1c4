/*
 * Ties class-name strings to factories that build a new page on each call, so a page can be made
 * from its name alone.
 */
#include "lookups/LookupPages.h"

#include <memory>

#include "core/PageClassRegistry.h"
#include "lookups/EmissionHomeViewController.h"
#include "lookups/EmissionLookupEntry.h"
#include "lookups/EmissionRestrictionViewController.h"
#include "lookups/IllegalHomeViewController.h"

namespace app {

void registerLookupPages() {
  registerPageClass("IllegalHomeViewController", [] { return std::make_shared<IllegalHomeViewController>(); });
  registerPageClass("EmissionHomeViewController", [] { return std::make_shared<EmissionHomeViewController>(); });
  registerPageClass("HomeEmissionTipsAlertView", [] { return std::make_shared<HomeEmissionTipsAlertController>(); });
  // This name has an opener beside its factory: it is given the page to open from and hands over
  // to EmissionLookupEntry, returning no controller.
  registerPageOpener("HomeEmissionTipsAlertView", [](platform::ViewController& from) { EmissionLookupEntry::open(from); });
  registerPageClass("EmissionRestrictionViewController",
                    [] { return std::make_shared<EmissionRestrictionViewController>(); });
}

}  // namespace app
