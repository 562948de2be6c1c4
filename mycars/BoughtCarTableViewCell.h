// The row of a bought car, in the my-cars bought list and in the lists by delivery state: photo
// with a plate badge, name, payable price and grade, registration and mileage, the time it was
// bought, a lottery or coupon badge, and one button whose action the list decides (the delivery
// progress or the customer managers). The cell shows what it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class CarListPost_BoughtCarItem;

class BoughtCarTableViewCell : public platform::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "BoughtCarTableViewCell";
  static constexpr double kRowHeight = 96;

  BoughtCarTableViewCell();
  std::string className() const override { return "BoughtCarTableViewCell"; }
  static void registerLayout();

  // 2: a completed delivery (orange button); 1: the other delivery states; 0: the my-cars list.
  int64_t type() const { return type_; }
  void setType(int64_t type) { type_ = type; }
  int64_t isLottery() const { return isLottery_; }
  void setIsLottery(int64_t lottery) { isLottery_ = lottery; }
  void setDeliverySchedule(std::function<void()> block) { deliverySchedule_ = std::move(block); }

  // The steps every list takes to show a bought record: the selected background, photo, name
  // (with the partner prefix), price and grade, plate, registration and the time bought.
  void fillWithBoughtCar(const CarListPost_BoughtCarItem& item);

  void carImageView(const std::optional<std::string>& url);
  void carName(const std::string& name);
  void price(const std::string& price, const std::string& condition);
  void licensePlate(const std::string& text, int64_t seatsNumber);
  void registration(const std::string& year, const std::string& distance);
  void clinchDealTime(const std::string& time);
  void deliveryScheduleButtonText(const std::string& text);
  void setButtonStatus();
  void deliveryScheduleButtonHidden(bool hidden);
  void isLottery(int64_t lottery, const std::string& couponValue);
  void couponValue(const std::string& value);
  void auctionStatus(const std::string& status);
  // The row button's action.
  void deliveryScheduleDownButton();

  void awakeFromNib() override;
  void layoutSubviews() override;
  void setHighlighted(bool highlighted, bool animated) override;
  void setSelected(bool selected, bool animated) override;

  const std::shared_ptr<platform::ImageView>& carImage() const { return carImageView_; }
  const std::shared_ptr<platform::Label>& carNameLabel() const { return carNameLabel_; }
  const std::shared_ptr<platform::Label>& priceLabel() const { return priceLabel_; }
  const std::shared_ptr<platform::Label>& registrationLabel() const { return registrationLabel_; }
  const std::shared_ptr<platform::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<platform::Label>& licensePlateLabel() const { return licensePlateLabel_; }
  const std::shared_ptr<platform::ImageView>& licensePlateImage() const { return licensePlateImage_; }
  const std::shared_ptr<platform::Label>& noLicenseLabel() const { return noLicenseLabel_; }
  const std::shared_ptr<platform::ImageView>& noLicenseImage() const { return noLicenseImage_; }
  const std::shared_ptr<platform::Label>& auctionStatusLabel() const { return auctionStatusLabel_; }
  const std::shared_ptr<platform::Button>& deliveryScheduleButtonDown() const { return deliveryScheduleButtonDown_; }
  const std::shared_ptr<platform::Button>& deliveryScheduleButton() const { return deliveryScheduleButton_; }
  const std::shared_ptr<platform::ImageView>& lotteryImage() const { return lotteryImage_; }
  const std::shared_ptr<platform::Label>& lotteryLabel() const { return lotteryLabel_; }

 private:
  void setBadgeHidden(bool hidden);

  int64_t type_ = 0;
  int64_t isLottery_ = 0;
  std::function<void()> deliverySchedule_;
  std::shared_ptr<platform::ImageView> carImageView_;
  std::shared_ptr<platform::Label> carNameLabel_;
  std::shared_ptr<platform::Label> priceLabel_;
  std::shared_ptr<platform::Label> registrationLabel_;
  std::shared_ptr<platform::Label> statusLabel_;
  std::shared_ptr<platform::Label> licensePlateLabel_;
  std::shared_ptr<platform::ImageView> licensePlateImage_;
  std::shared_ptr<platform::Label> noLicenseLabel_;
  std::shared_ptr<platform::ImageView> noLicenseImage_;
  std::shared_ptr<platform::Label> auctionStatusLabel_;
  std::shared_ptr<platform::Button> deliveryScheduleButtonDown_;
  std::shared_ptr<platform::Button> deliveryScheduleButton_;
  std::shared_ptr<platform::ImageView> lotteryImage_;
  std::shared_ptr<platform::Label> lotteryLabel_;
};

}  // namespace app
