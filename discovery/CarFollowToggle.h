// The follow button of the car rows in the car list and its liked-cars tab. A tap checks the row
// (a car bid on and followed cannot be unfollowed, a car needs both ids), then asks the server to
// toggle the car's follow mark; further taps wait for that answer, since a toggle made on the
// server cannot be called back. The answer finds its row again by the car's publish id, as the
// rows may have been rebuilt meanwhile, posts "PayAttentionToACarSuccessNotification" and marks
// the row. Every list flips its own row of a car when that notification comes (flipFollowMark).
//
// Rows and visible cells are read through the list's callbacks, each time they are needed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery/AttentionCarTableViewCell.h"
#include "discovery/CarListDataItem.h"
#include "core/net/KDMPayAttentionAPI.h"
#include "platform/foundation/NotificationCenter.h"

namespace app {

class CarFollowToggle : public std::enable_shared_from_this<CarFollowToggle> {
 public:
  using Rows = std::vector<std::shared_ptr<CarListDataItem>>;
  using RowsOf = std::function<Rows*()>;  // none once the list has gone
  using CellOf = std::function<std::shared_ptr<AttentionCarTableViewCell>(std::size_t row)>;

  CarFollowToggle(RowsOf rows, CellOf cells);
  ~CarFollowToggle();

  // The follow button of row `row` was tapped.
  void payAttentionToACar(int64_t row);
  // Sends the toggle of the car at `row` towards `toPayAttention`.
  void payAttentionToThisAuction(const std::string& auctionId, const std::string& carSourceId, bool toPayAttention);
  void cancel();
  const std::shared_ptr<KDMPayAttentionAPI>& api() const { return api_; }

  // The answer to "PayAttentionToACarSuccessNotification": the first row of that car flips its
  // follow mark ("1" becomes "0", anything else "1") and its visible cell shows it.
  static void flipFollowMark(Rows& rows, const platform::Notification& notification, const CellOf& cells);

 private:
  void applyToggled(const std::string& auctionId, bool toPayAttention);

  RowsOf rows_;
  CellOf cells_;
  std::shared_ptr<KDMPayAttentionAPI> api_;
};

// Fills a car row from its item. `statusOfTendering` is the status text of a car still taking
// tenders (auction status 0); a status outside 0 to 2 clears the text a reused row showed.
void fillCarRow(const CarListDataItem& item, AttentionCarTableViewCell& cell, const std::string& statusOfTendering);

}  // namespace app
