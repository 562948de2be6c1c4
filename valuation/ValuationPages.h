// Registers the valuation form under its class name, so the pages that open it (the home page's
// valuation button, the console's "open") make it by name.
#pragma once

namespace app {

void registerValuationPages();

}  // namespace app
