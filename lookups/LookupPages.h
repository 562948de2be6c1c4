// The lookup pages the app makes by class name: the violation form ("IllegalHomeViewController"),
// the emission home ("EmissionHomeViewController"), its disclaimer as a page
// ("HomeEmissionTipsAlertView", also opened at once from a page) and the restriction page no page opens
// ("EmissionRestrictionViewController").
#pragma once

namespace app {

void registerLookupPages();

}  // namespace app
