// The hall's row: the start time and state of a sale on the left with its circle, the site, the
// sale's title and car count with the followed-cars note on the right, and a separator whose left
// inset the hall sets. The hall fills it through the setters.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class HallListTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "HallListTableViewCell";
  // The time label's look: 0 plain, 1 running, 2 about to start, 3 day and time.
  enum HallListAuctionStatus : int { kPlain = 0, kRunning = 1, kAboutToStart = 2, kDayAndTime = 3 };

  HallListTableViewCell();
  std::string className() const override { return "HallListTableViewCell"; }
  void layoutSubviews() override;

  void setTimeLabelText(const std::string& text, int status);
  void setCircleImageByStatus(int status);
  void setAuctionSiteLabelText(const std::string& site, const std::string& attentionCarNumber, bool isInAuction);
  // The separator's left inset, and whether it shows.
  void setLineLeading(double leading) { lineLeading_ = leading; setNeedsLayout(); }
  double lineLeading() const { return lineLeading_; }

  const std::shared_ptr<platform::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<platform::ImageView>& circleImage() const { return circleImage_; }
  const std::shared_ptr<platform::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<platform::ImageView>& shortLineView() const { return shortLineView_; }

 private:
  std::shared_ptr<platform::Label> timeLabel_;
  std::shared_ptr<platform::ImageView> circleImage_;
  std::shared_ptr<platform::Label> contentLabel_;
  std::shared_ptr<platform::ImageView> shortLineView_;
  double lineLeading_ = 91;
};

}  // namespace app
