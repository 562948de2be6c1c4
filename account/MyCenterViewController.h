// The personal centre, the second page of the home tab bar: who the signed-in dealer is (picture,
// user name, level, company names), the dealer's deposit, coupons and U-coins, the counts of the
// four my-cars lists and a notices button with a red dot. Every appearance asks for the dealer
// information again; every disappearance cancels the request. Each figure, row and button opens
// its page.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/KDMVendorInfoModel.h"
#include "account/KindCarModel.h"
#include "account/MyAllKindsCarListCell.h"
#include "core/BaseViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace app {

class VendorInfoManger;

// The deposit below which the centre marks a shortfall, in yuan.
inline constexpr int64_t kDepositShortfallLimit = 2000;

class MyCenterViewController : public BaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::ImagePickerControllerDelegate,
                               public platform::ActionSheetDelegate {
 public:
  // The alert's text when the picked header picture has no pixels to encode (a file that is no
  // picture).
  static constexpr char kUnusablePictureText[] = "这张图片无法使用，请换一张";
  // Told when the picked picture cannot be kept on the device (a full or read-only data folder):
  // the old picture stays.
  static constexpr char kAvatarNotSavedText[] = "头像未能保存到本机，请检查存储空间后重试";

  MyCenterViewController();
  std::string className() const override { return "MyCenterViewController"; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // Fills the header, the figures and the counts from `model`. None (before any reply) shows empty
  // names, the stored deposit figure and no number for the other figures and the counts; a failed
  // refresh does not call it, so the page keeps what it showed.
  void updataCarCountAndFundAndUCoinsAndDeposite(const std::shared_ptr<KDMVendorInfoModel>& model);
  // Shows or hides the red dot and the top-up invitation, and recolours the deposit text.
  void isShowDepositeRedDot(bool show);
  // A figure's two lines: the value with its unit (an empty line when there is none) over the
  // caption of `type` (0 deposit, 1 coupons, 2 U-coins, 3 deposit shortfall).
  static platform::AttributedString getButtonAttributedTextWithText(const std::optional<std::string>& text, int type);
  static std::string getFoudAndUCoinsAndDepositeWithType(int type);
  void updataHeadImage();

  // Wraps `page` in a new navigation stack presented like a push; nothing for no page.
  void customPushController(const std::shared_ptr<platform::ViewController>& page);
  void clickDepositButton();
  void clickCouponButton();
  void clickUCoinButton();
  void selectUserHeadImageGester();
  void pushToNoticeListController();
  // Offers the camera (true) or the saved photos (false) for a new header picture.
  void showActionSheetView(bool camera);

  const std::vector<KindCarModel>& carsTypeArray() const { return carsTypeArray_; }
  const std::optional<platform::Image>& headImage() const { return headImage_; }
  std::shared_ptr<platform::TableView> mainTableView() const { return mainTableView_; }
  std::shared_ptr<platform::ImageView> userHeadImageView() const { return userHeadImageView_; }
  std::shared_ptr<platform::Label> userNameLable() const { return userNameLable_; }
  std::shared_ptr<platform::Label> userLevelLable() const { return userLevelLable_; }
  std::shared_ptr<platform::Label> userProfessionLevelLable() const { return userProfessionLevelLable_; }
  std::shared_ptr<platform::Label> userCompanyLable() const { return userCompanyLable_; }
  std::shared_ptr<platform::Button> depositButton() const { return depositButton_; }
  std::shared_ptr<platform::Button> couponButton() const { return couponButton_; }
  std::shared_ptr<platform::Button> ucoinButton() const { return ucoinButton_; }
  std::shared_ptr<platform::Label> depositLable() const { return depositLable_; }
  std::shared_ptr<platform::Label> couponLable() const { return couponLable_; }
  std::shared_ptr<platform::Label> ucoinLable() const { return ucoinLable_; }
  std::shared_ptr<platform::View> redDotImage() const { return redDotImage_; }
  std::shared_ptr<platform::Label> chargeDepositeLab() const { return chargeDepositeLab_; }
  std::shared_ptr<platform::Button> noticeButton() const { return noticeButton_; }
  std::shared_ptr<platform::ImageView> noticeRedDotImageView() const { return noticeRedDotImageView_; }
  std::shared_ptr<platform::View> navbarMaskView() const { return navbarMaskView_; }

  int numberOfSectionsInTableView(platform::TableView& t) override;
  int numberOfRowsInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;
  double heightForHeaderInSection(platform::TableView& t, int section) override;
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& t, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) override;

  void clickedButtonAtIndex(platform::ActionSheet& sheet, int index) override;
  void didFinishPickingMediaWithInfo(platform::ImagePickerController& picker,
                                     const platform::PickedMediaInfo& info) override;
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;

 private:
  void buildHeader(double width);
  void buildMoneyCell(double width);
  std::shared_ptr<platform::Button> figureButton(double x, double width, std::shared_ptr<platform::Label>& label);

  VendorInfoManger* vendorInfoManger_ = nullptr;
  std::vector<KindCarModel> carsTypeArray_;
  std::optional<platform::Image> headImage_;
  std::shared_ptr<platform::TableView> mainTableView_;
  std::shared_ptr<platform::View> userMessageView_, headView_, footView_;
  std::shared_ptr<platform::TableViewCell> userMoneyCell_;
  std::shared_ptr<platform::ImageView> userHeadImageView_;
  std::shared_ptr<platform::Label> userNameLable_, userLevelLable_, userProfessionLevelLable_, userCompanyLable_;
  std::shared_ptr<platform::Button> depositButton_, couponButton_, ucoinButton_;
  std::shared_ptr<platform::Label> depositLable_, couponLable_, ucoinLable_;
  std::shared_ptr<platform::View> redDotImage_;
  std::shared_ptr<platform::Label> chargeDepositeLab_;
  std::shared_ptr<platform::Button> noticeButton_;
  std::shared_ptr<platform::ImageView> noticeRedDotImageView_;
  std::shared_ptr<platform::View> navbarMaskView_;
};

}  // namespace app
