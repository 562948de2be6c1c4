// A coupon row for screens narrower than 414 pt: the coupon's picture with its value on the left,
// number, date and status texts on the right, each worded by the list's kind (0 unused, 1 used,
// 2 expired).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class CouponListCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "CouponListCell";
  static constexpr double kRowHeight = 80;

  CouponListCell();
  std::string className() const override { return "CouponListCell"; }

  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }

  // Unused and expired: "券号 %@"; used: the text alone (the car's name).
  virtual void couponNumberText(const std::string& text);
  // "有效期 %@", "已于%@使用", "已于%@过期".
  virtual void couponDateText(const std::string& text);
  // Used: "券号 %@"; otherwise the text alone (how the coupon was obtained).
  void couponStatusText(const std::string& text);
  void setIconImage(const std::string& imageName);
  void valueLabelText(const std::string& text);  // "%@元"

  void layoutSubviews() override;

  const std::shared_ptr<platform::Label>& couponNumberLabel() const { return couponNumberLabel_; }
  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<platform::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<platform::Label>& valueLabel() const { return valueLabel_; }

  // The grey of the dimmed texts.
  static platform::Color dimColor() { return platform::Color::rgb(124, 124, 124); }

 protected:
  // Sizes of the row's parts; the wide row makes them larger.
  struct Metrics {
    double rowHeight;
    double iconWidth;
    double valueFont;
    double numberFont;
    double smallFont;
  };
  explicit CouponListCell(Metrics metrics);
  // "券号 %@" with its first two characters, or all of it, grey.
  void setCouponNumber(platform::Label& label, const std::string& text, bool allGrey);

  Metrics metrics_;
  int64_t type_ = 0;
  std::shared_ptr<platform::View> card_;
  std::shared_ptr<platform::Label> couponNumberLabel_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::Label> statusLabel_;
  std::shared_ptr<platform::View> stub_;
  std::shared_ptr<platform::ImageView> iconView_;
  std::shared_ptr<platform::Label> valueLabel_;
};

}  // namespace app
