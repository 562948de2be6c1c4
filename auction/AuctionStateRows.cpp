/*
 * Registers the cell class of each state row on a table, with the class's layout name as its reuse
 * identifier. It only fills the table's registry and creates no rows itself.
 */
#include "auction/AuctionStateRows.h"

#include "auction/BiddingCell.h"
#include "auction/FinishBidIsHighPriceDealCell.h"
#include "auction/FinishBidIsHighPriceUnSoldCell.h"
#include "auction/FinishBidIsHighPriceWaitDealCell.h"
#include "auction/FinishBidNoBidCell.h"
#include "auction/FinishBidNotHighPriceCell.h"
#include "auction/NoPrivilegeCell.h"
#include "auction/TenderCell.h"
#include "auction/WaitBidCell.h"
#include "auction/WaitBidCellUnTender.h"

namespace app {

// Must run before the table is asked for one of these rows. A new kind of state row needs its
// include and its line here, under the same constant that the page uses to dequeue it, or the
// table will not know the identifier.
void registerAuctionStateRows(platform::TableView& table) {
  table.registerClass<NoPrivilegeCell>(NoPrivilegeCell::kLayoutName);
  table.registerClass<TenderCell>(TenderCell::kLayoutName);
  table.registerClass<WaitBidCell>(WaitBidCell::kLayoutName);
  table.registerClass<WaitBidCellUnTender>(WaitBidCellUnTender::kLayoutName);
  table.registerClass<BiddingCell>(BiddingCell::kLayoutName);
  table.registerClass<FinishBidNoBidCell>(FinishBidNoBidCell::kLayoutName);
  table.registerClass<FinishBidNotHighPriceCell>(FinishBidNotHighPriceCell::kLayoutName);
  table.registerClass<FinishBidIsHighPriceWaitDealCell>(FinishBidIsHighPriceWaitDealCell::kLayoutName);
  table.registerClass<FinishBidIsHighPriceDealCell>(FinishBidIsHighPriceDealCell::kLayoutName);
  table.registerClass<FinishBidIsHighPriceUnSoldCell>(FinishBidIsHighPriceUnSoldCell::kLayoutName);
}

}  // namespace app
