/*
 * Connects the auction hall to the car lists by handing it callbacks, so the choice of list page
 * is made here.
 */
#include "discovery/HallEntry.h"

#include "auction/HallViewController.h"
#include "core/PageClassRegistry.h"
#include "discovery/ChooseCarHelper.h"
#include "discovery/ChooseCarViewController.h"

namespace app {

void installHallEntries() {
  registerPageClass("HallViewController", [] { return std::make_shared<HallViewController>(); });
  // The cities are read whenever the hall asks, not at installation, so a later change of
  // selection is picked up.
  HallViewController::setCityIdsSource([] { return ChooseCarHelper::getNowCityIdArr(); });
  HallViewController::setSaleListMaker([](const HallViewController::SaleList& sale) {
    auto list = std::make_shared<ChooseCarViewController>();
    list->setChannelId(sale.channelId);
    list->setTitle(sale.title);
    list->setCarListType(sale.carListType);
    list->setIsPartnerSearch(sale.isPartnerSearch);
    return std::static_pointer_cast<platform::ViewController>(list);
  });
}

}  // namespace app
