/*
 * Builds the live car page and sets its id and mode before pushing it; a list outside a navigation
 * stack opens nothing.
 */
#include "discovery/CarPageEntry.h"

#include "auction/AuctionViewController.h"
#include "discovery/ChooseCarViewController.h"

namespace app {

void pushLiveCarPageFromList(ChooseCarViewController& list, const std::string& publishId) {
  auto nav = list.navigationController();
  if (!nav) return;
  auto page = std::make_shared<AuctionViewController>();
  page->setAuctionId(publishId);
  page->setControllerType(0);
  nav->pushViewController(page, true);
}

}  // namespace app
