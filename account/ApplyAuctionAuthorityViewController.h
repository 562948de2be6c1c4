// The page on which a dealer applies for the right to bid, as a person or as a merchant: the kind's
// numbers, three document photos from the camera or the album, the agreement, and the submission
// through the application view model. An accepted application hands the window to the
// application-complete page.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "account/ApplyAuctionAuthorityViewModel.h"
#include "core/BaseViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"

namespace app {

// Acts as data source and delegate for its own table, text fields, action sheet and picker. It
// casts shared_from_this() to those interfaces, so the page must be owned by a shared_ptr before
// its view loads.
class ApplyAuctionAuthorityViewController : public BaseViewController,
                                            public platform::TableViewDataSource,
                                            public platform::TableViewDelegate,
                                            public platform::TextFieldDelegate,
                                            public platform::ActionSheetDelegate,
                                            public platform::ImagePickerControllerDelegate {
 public:
  // The six photo places: person front, back, together; merchant licence, organisation, tax.
  enum Photo { PersonFront, PersonBack, PersonGroup, MerchantLicense, MerchantOrganization, MerchantTax, kPhotoCount };
  static constexpr double kLongestSide = 640;
  // Measured in points from the label's left edge, not from the screen's.
  static constexpr double kAgreementTapStart = 110;
  static constexpr char kNoCameraText[] = "您的设备没有可用的相机";

  // The views of one photo place, held weakly because the form cell owns them. Lock each pointer
  // before use.
  struct PhotoPlace {
    std::weak_ptr<platform::Button> addButton;
    std::weak_ptr<platform::ImageView> imageView;
    std::weak_ptr<platform::Button> deleteButton;
  };

  std::string className() const override { return "ApplyAuctionAuthorityViewController"; }
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void backButtonPressed() override;

  void clickPersonButton();
  void clickMerchantButton();
  void clickAgreeButton();
  // x is the tap's horizontal position inside the agreement label.
  void agreementLabelTapped(double x);
  void clickSubmitButton();
  // The add and delete actions of a photo place.
  void clickAddPhoto(Photo place);
  // Clears both the picture in the model and its preview.
  void clickDeletePhoto(Photo place);
  // Expects clickAddPhoto to have stored the handler for the place first; without one a picked
  // picture is dropped.
  void showPhotoActionSheet();
  void showImagePickerType(platform::ImagePickerSourceType type);
  // The picture to keep: its longer side at most 640 points, the proportions kept.
  static platform::Image scaleImage(const platform::Image& image);

  int numberOfRowsInSection(platform::TableView& table, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath path) override;
  double heightForRowAtIndexPath(platform::TableView& table, platform::IndexPath path) override;
  void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
  bool textFieldShouldReturn(platform::TextField& field) override;
  void clickedButtonAtIndex(platform::ActionSheet& sheet, int index) override;
  void didFinishPickingMediaWithInfo(platform::ImagePickerController& picker,
                                     const platform::PickedMediaInfo& info) override;
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;

  const std::shared_ptr<ApplyAuctionAuthorityViewModel>& viewModel() const { return viewModel_; }
  // Bounds-checked: passing kPhotoCount throws std::out_of_range.
  const PhotoPlace& photoPlace(Photo place) const { return places_.at(place); }
  std::shared_ptr<platform::Button> personButton() const { return personButton_.lock(); }
  std::shared_ptr<platform::Button> merchantButton() const { return merchantButton_.lock(); }
  // These getters return null before loadView has run, so callers check the result.
  std::shared_ptr<platform::TextField> personIdentityTextField() const { return personIdentity_.lock(); }
  std::shared_ptr<platform::TextField> merchantIdentityTextField() const { return merchantIdentity_.lock(); }
  std::shared_ptr<platform::TextField> merchantLiceseTextField() const { return merchantLicense_.lock(); }
  std::shared_ptr<platform::Button> agreeButton() const { return agree_.lock(); }
  std::shared_ptr<platform::Button> submitButton() const { return submit_.lock(); }

 private:
  // Also sets the weak field pointers and the photo places of that kind, so a second call would
  // point them at the new cell.
  std::shared_ptr<platform::TableViewCell> makeFormCell(bool merchant);
  // The single way a picture enters or leaves the model, which keeps the preview and the delete
  // button in step with it.
  void setPhoto(Photo place, std::optional<platform::Image> image);
  // Needs the view model once the marker exists.
  void updateMarker();

  // Null until viewDidLoad; the tab, row and submit methods use it unchecked.
  std::shared_ptr<ApplyAuctionAuthorityViewModel> viewModel_;
  // Held strongly because only one of the two form cells is in the table at a time, and the other
  // must keep its contents.
  std::shared_ptr<platform::TableViewCell> personCell_, merchantCell_, confirmCell_;
  // This and the other view pointers are weak, since the view tree or the cells own the views.
  std::weak_ptr<platform::TableView> table_;
  std::weak_ptr<platform::Button> personButton_, merchantButton_, agree_, submit_;
  std::weak_ptr<platform::View> marker_;
  std::weak_ptr<platform::Label> agreementLabel_;
  std::weak_ptr<platform::TextField> personIdentity_, merchantIdentity_, merchantLicense_;
  // Indexed by Photo: 0 to 2 belong to the person form, 3 to 5 to the merchant form.
  std::array<PhotoPlace, kPhotoCount> places_;
  // Receives the scaled picture for the place tapped last. It stays set after use or cancelling,
  // until the next tap on a place replaces it.
  std::function<void(const platform::Image&)> completeInputPhotoHandler_;
};

}  // namespace app
