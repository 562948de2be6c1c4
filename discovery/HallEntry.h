// How the auction hall reaches the car lists: the hall opens the list of one sale and asks for
// the selected centre cities through makers installed here when the app starts.
#pragma once

namespace app {

// Installs the hall's sale-list and city-id makers and registers "HallViewController".
void installHallEntries();

}  // namespace app
