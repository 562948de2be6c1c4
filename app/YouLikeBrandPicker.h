// The subscription editor's brand picker: the valuation's car picker in its subscription mode,
// joined to the editor here, where both subsystems may be seen.
#pragma once

namespace app {

void installYouLikeBrandPicker();

}  // namespace app
