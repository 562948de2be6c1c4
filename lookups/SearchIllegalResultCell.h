// A violation of the results page: what was done, when, where, the points and the fine. The
// content and place grow with their text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

inline constexpr char kSearchIllegalResultCellIdentifier[] = "SearchIllegalResultCell";

class SearchIllegalResultCell : public platform::TableViewCell {
 public:
  static constexpr double kBaseHeight = 162;
  static constexpr double kLineHeight = 21;
  static constexpr double kTextFontSize = 16;
  // The texts wrap at the screen width less this.
  static constexpr double kTextInset = 118;

  SearchIllegalResultCell();
  std::string className() const override { return "SearchIllegalResultCell"; }

  // 162 points, plus what the place and the content need beyond one 21-point line each.
  static double cellHeigtForIllegalLocation(const std::string& location, const std::string& content);

  void setIllegalContentString(const std::string& text) { illegalContentLabel->setText(text); }
  void setDateString(const std::string& text) { dateLabel->setText(text); }
  void setLocationString(const std::string& text) { locationLabel->setText(text); }
  void setCutPointAttributedString(platform::AttributedString text) { cutPointLabel->setAttributedText(std::move(text)); }
  void setFineAttributedString(platform::AttributedString text) { fineLabel->setAttributedText(std::move(text)); }
  void layoutSubviews() override;

  std::shared_ptr<platform::Label> illegalContentLabel, dateLabel, locationLabel, cutPointLabel, fineLabel;
  double contentHeightConstraint = kLineHeight;
  double locationHeightConstraint = kLineHeight;

 private:
  std::vector<std::shared_ptr<platform::Label>> captions_;
};

}  // namespace app
