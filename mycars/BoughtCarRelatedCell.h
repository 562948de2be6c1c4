// The rows of the car page in my-bought mode: the header (title, facts, order serial and its
// function button) and the order row chosen by the state of the deal.
#pragma once

#include <memory>
#include <string>

#include "cardetail/BoughtCarDetailModel.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TableView.h"

namespace app {

class AuctionViewController;

class BoughtCarRelatedCell {
 public:
  // What the order row shows for a deal state.
  struct OrderCellStyle {
    std::string reuseIdentifier;  // one of the four order rows
    std::string statusImage;
    std::string statusText;
    platform::Color lineColor;
    bool arbitrationMarkHidden = true;
  };
  // A failed deal (buyer result 0) first, else by the order state; the Arbitration pair when the
  // agreed amount's integer value is not 0 ("0.8" is none); the Complete row once paid (order state
  // above 0, a failed deal included).
  static OrderCellStyle orderCellStyle(const BoughtCarDetailModel& bought);
  // What the header's function button does: a done deal is resold ("我已卖出") before a centre
  // car's delivery progress ("交付进度"); otherwise no button.
  enum class HeaderButton { None, Resold, DeliveryProgress };
  static HeaderButton headerButton(const BoughtCarDetailModel& bought, bool isCenter);

  // Registers the order rows with the page's table under their class names.
  static void registerOrderCells(AuctionViewController& page);
  static std::shared_ptr<platform::TableViewCell> cellAtBoughtCarInfoArea(AuctionViewController& page,
                                                                         platform::IndexPath path);
  static std::shared_ptr<platform::TableViewCell> configCarDetailMyBoughtCellAtIndexPath(AuctionViewController& page,
                                                                                        platform::IndexPath path);
  // The resale-price dialog over the page: cancel closes it; confirm sends the typed text as it
  // stands and closes it at once.
  static void presentResalePriceEntry(AuctionViewController& page);
};

}  // namespace app
