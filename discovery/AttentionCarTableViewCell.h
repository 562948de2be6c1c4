// The car row of every car list: photo with a plate badge, name, price line, registration and
// mileage, status, a coupon or lottery badge and the follow button. It knows nothing of the list's
// items: the list fills it through the setters and learns of a follow tap through payAttention
// with the row index (the row's tag less 1000).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class AttentionCarTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "AttentionCarTableViewCell";
  static constexpr int kRowTagBase = 1000;
  static constexpr double kRowHeight = 96;

  AttentionCarTableViewCell();
  std::string className() const override { return "AttentionCarTableViewCell"; }
  // Registers the layout under kLayoutName.
  static void registerLayout();

  // 0: a list row (start price, follow button, badge 1); 1: a bid row (the dealer's price, no
  // follow button, badge 2).
  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }
  void setPayAttention(std::function<void(int64_t row)> payAttention) { payAttention_ = std::move(payAttention); }

  void carImageView(const std::optional<std::string>& url);
  void carName(const std::string& name);
  void price(const std::string& price, const std::string& condition);
  void registration(const std::string& year, const std::string& distance);
  void licensePlate(const std::string& text, int64_t seatsNumber);
  void auctionStatus(const std::string& status);
  void attentionStatus(bool followed);
  void isLottery(int64_t lottery, const std::string& couponValue);
  void couponValue(const std::string& value);
  // The follow button's action.
  void payAttentionButton();

  void awakeFromNib() override;
  void layoutSubviews() override;
  void setHighlighted(bool highlighted, bool animated) override;
  void setSelected(bool selected, bool animated) override;

  const std::shared_ptr<platform::ImageView>& carImage() const { return carImageView_; }
  const std::shared_ptr<platform::Label>& carNameLabel() const { return carNameLabel_; }
  const std::shared_ptr<platform::Label>& priceLabel() const { return priceLabel_; }
  const std::shared_ptr<platform::Label>& faceValueLabel() const { return faceValueLabel_; }
  const std::shared_ptr<platform::ImageView>& faceValueImage() const { return faceValueImage_; }
  const std::shared_ptr<platform::Label>& faceValueLabel2() const { return faceValueLabel2_; }
  const std::shared_ptr<platform::ImageView>& faceValueImage2() const { return faceValueImage2_; }
  const std::shared_ptr<platform::Label>& registrationLabel() const { return registrationLabel_; }
  const std::shared_ptr<platform::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<platform::Button>& attentionButton() const { return attentionButton_; }
  const std::shared_ptr<platform::Label>& licensePlateLabel() const { return licensePlateLabel_; }
  const std::shared_ptr<platform::ImageView>& licensePlateImage() const { return licensePlateImage_; }
  const std::shared_ptr<platform::Label>& noLicenseLabel() const { return noLicenseLabel_; }
  const std::shared_ptr<platform::ImageView>& noLicenseImage() const { return noLicenseImage_; }

 private:
  // The badge of this row's type: badge 1 for type 0, badge 2 for type 1.
  platform::Label& badgeLabel() const;
  platform::ImageView& badgeImage() const;

  int64_t type_ = 0;
  std::function<void(int64_t)> payAttention_;
  std::shared_ptr<platform::ImageView> carImageView_;
  std::shared_ptr<platform::Label> carNameLabel_;
  std::shared_ptr<platform::Label> priceLabel_;
  std::shared_ptr<platform::Label> faceValueLabel_;
  std::shared_ptr<platform::ImageView> faceValueImage_;
  std::shared_ptr<platform::Label> faceValueLabel2_;
  std::shared_ptr<platform::ImageView> faceValueImage2_;
  std::shared_ptr<platform::Label> registrationLabel_;
  std::shared_ptr<platform::Label> statusLabel_;
  std::shared_ptr<platform::Button> attentionButton_;
  std::shared_ptr<platform::Label> licensePlateLabel_;
  std::shared_ptr<platform::ImageView> licensePlateImage_;
  std::shared_ptr<platform::Label> noLicenseLabel_;
  std::shared_ptr<platform::ImageView> noLicenseImage_;
};

}  // namespace app
