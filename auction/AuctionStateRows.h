// The car page's state rows (tender, waiting, bidding, results, no privilege) registered on a
// table under their class names, the reuse identifiers the page dequeues them by.
#pragma once

#include "platform/ui/TableView.h"

namespace app {

void registerAuctionStateRows(platform::TableView& table);

}  // namespace app
