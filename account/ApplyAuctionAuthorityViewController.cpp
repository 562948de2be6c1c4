/*
 * Builds both forms up front, one cell for a person and one for a merchant, and swaps them in the
 * first table row as the tabs change authorityType in the view model. A tap on a photo place
 * stores a handler for it, then the action sheet and the picker run, and the scaled picture
 * returns through that handler to setPhoto, which updates model and views together. Typed numbers
 * and the agreement tick stay in the controls until a submit tap copies them to the view model.
 * loadView has to run before viewDidLoad, which wires up the controls it made.
 */
#include "account/ApplyAuctionAuthorityViewController.h"

#include <algorithm>

#include "KdmConfig.h"
#include "account/ApplyAuctionAuthorityCompleteViewController.h"
#include "core/BackButtonHandling.h"
#include "core/KDMWebViewController.h"
#include "core/PushLikePresentation.h"
#include "core/ViewExtensions.h"
#include "core/net/ServerAuthority.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Window.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/Palette.h"

namespace app {

namespace {

constexpr double kTabHeight = 44;
constexpr double kPhotoWidth = 140, kPhotoHeight = 100;
const platform::Color kOrange = platform::Color::rgb(251, 132, 0);
const platform::Color kGrey = platform::Color::rgb(102, 102, 102);

struct PlaceText {
  const char* caption;
};
// Indexed by the Photo value, so the order here must follow that enum: kPlaceTexts[MerchantTax],
// index 5, is the last entry. The same text serves the add button and the caption below the photo.
constexpr PlaceText kPlaceTexts[] = {{"身份证正面"}, {"身份证反面"}, {"手持身份证合照"},
                                     {"营业执照"},   {"组织机构代码证"}, {"税务登记证"}};

// Lays out one 44-point input row at y and adds its parts to the given view. The returned field
// has to be in that view already, because the callers keep only a weak pointer to it.
std::shared_ptr<platform::TextField> numberField(const std::string& caption, const std::string& placeholder, double y,
                                                 const std::shared_ptr<platform::View>& into) {
  const double width = platform::environment().screen().width;
  auto label = platform::makeView<platform::Label>(platform::Rect{{15, y}, {100, 44}});
  label->setText(caption);
  label->setFont(platform::Font::system(15));
  auto field = platform::makeView<platform::TextField>(platform::Rect{{115, y}, {width - 130, 44}});
  field->setAttributedPlaceholder(platform::AttributedString(placeholder, {.color = platform::Color::rgb(183, 183, 183)}));
  field->setFont(platform::Font::system(15));
  // The half-point line ends at y + 44, exactly where the next row begins.
  auto line = platform::makeView<platform::View>(platform::Rect{{15, y + 43.5}, {width - 15, 0.5}});
  line->setBackgroundColor(platform::Color::rgb(225, 225, 225));
  into->addSubview(label);
  into->addSubview(field);
  into->addSubview(line);
  return field;
}

}  // namespace

// Works out a target whose longer side is 640 and leaves the scaling to the base helper. A 3000 by
// 2000 picture gets the target 640 by about 427, and a 2000 by 3000 one about 427 by 640.
platform::Image ApplyAuctionAuthorityViewController::scaleImage(const platform::Image& image) {
  const auto size = image.size();
  // Small pictures are never enlarged, and a picture with a zero or negative side goes back
  // unchanged instead of producing an empty target.
  if (std::max(size.width, size.height) <= kLongestSide || size.width <= 0 || size.height <= 0) return image;
  // A square picture takes the second branch, which gives 640 by 640.
  const platform::Size target = size.width > size.height
                                    ? platform::Size{kLongestSide, size.height * kLongestSide / size.width}
                                    : platform::Size{size.width * kLongestSide / size.height, kLongestSide};
  return imageByScalingAndCroppingForSize(image, target);
}

// Builds the whole form for one kind: the number rows first, then three photo places below them.
// It runs once per kind from loadView and fills the weak field pointers and the entries of places_
// that belong to that kind.
std::shared_ptr<platform::TableViewCell> ApplyAuctionAuthorityViewController::makeFormCell(bool merchant) {
  const double width = platform::environment().screen().width;
  auto cell = std::make_shared<platform::TableViewCell>();
  cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  auto content = cell->contentView();
  content->setBackgroundColor(platform::Color::white());
  // y is the running bottom of the number rows, 44 for a person and 88 for a merchant, and the
  // photo places start from it.
  double y = 0;
  if (merchant) {
    merchantIdentity_ = numberField("身份证号", "请输入18位身份证号", y, content);
    y += 44;
    merchantLicense_ = numberField("营业执照号", "请输入15位营业执照注册号", y, content);
    y += 44;
  } else {
    personIdentity_ = numberField("身份证号", "请输入18位身份证号", y, content);
    y += 44;
  }
  // The three places of a kind are consecutive Photo values, so the first one plus the loop index
  // names the place.
  const int first = merchant ? MerchantLicense : PersonFront;
  // Two columns of photo places, centred in the halves of the screen.
  const double left = (width * 0.5 - kPhotoWidth) / 3 + kPhotoWidth * 0.5;
  // On a screen 320 wide, left is 20 / 3 + 70, about 76.7, so the column centres lie near 83.3 and
  // 236.7. The photos then have about 13.3 points at each side and between them.
  for (int i = 0; i < 3; ++i) {
    const auto place = static_cast<Photo>(first + i);
    const double centerX = i % 2 == 0 ? width * 0.5 - left : width * 0.5 + left;
    // Two places share the first line and the third stands at the left of the second. For a person
    // the tops are 74, 74 and 224; the extra 50 leaves space for the caption.
    const double top = y + 30 + (i / 2) * (kPhotoHeight + 50);
    const platform::Rect frame{{centerX - kPhotoWidth / 2, top}, {kPhotoWidth, kPhotoHeight}};
    auto add = platform::Button::make();
    add->setFrame(frame);
    add->setTitle("+ " + std::string(kPlaceTexts[place].caption), platform::ControlState::Normal);
    add->setTitleColor(kGrey, platform::ControlState::Normal);
    add->titleLabel()->setFont(platform::Font::system(13));
    add->setBackgroundColor(palette::pageGrey());
    add->layer().setBorderWidth(0.5);
    add->layer().setBorderColor(platform::Color::rgb(217, 217, 217));
    auto imageView = platform::makeView<platform::ImageView>(frame);
    // The picture and the delete button start hidden, and setPhoto shows both once the place has a
    // picture.
    imageView->setHidden(true);
    auto remove = platform::Button::make();
    // The button sticks out 8 points beyond the top and right edges of the photo.
    remove->setFrame({{frame.origin.x + kPhotoWidth - 22, top - 8}, {30, 30}});
    remove->setTitle("×", platform::ControlState::Normal);
    remove->setBackgroundColor(platform::Color::rgb(208, 52, 44));
    remove->layer().setCornerRadius(15);
    remove->setHidden(true);
    auto caption = platform::makeView<platform::Label>(platform::Rect{{frame.origin.x, top + kPhotoHeight + 4}, {kPhotoWidth, 20}});
    caption->setText(kPlaceTexts[place].caption);
    caption->setFont(platform::Font::system(12));
    caption->setTextAlignment(platform::TextAlignment::Center);
    caption->setTextColor(kGrey);
    // The order sets the stacking: the picture covers the add button, and the delete button lies
    // above both.
    for (auto v : std::initializer_list<std::shared_ptr<platform::View>>{add, imageView, remove, caption}) content->addSubview(v);
    // The page holds the cell and the cell holds this button, so an action that captured the page
    // strongly would form a cycle. The place is captured by value because the loop variable is
    // gone when the tap comes.
    add->addTarget(add.get(), platform::ControlEventTouchUpInside,
                   platform::weakBind(this, [place](ApplyAuctionAuthorityViewController& page, platform::Control&) {
                     page.clickAddPhoto(place);
                   }));
    remove->addTarget(remove.get(), platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [place](ApplyAuctionAuthorityViewController& page, platform::Control&) {
                        page.clickDeletePhoto(place);
                      }));
    // The entry holds weak pointers; the cell's content view keeps these views alive.
    places_[place] = {add, imageView, remove};
  }
  return cell;
}

// Creates all views but attaches no action to the tabs, the agreement or the submit button;
// viewDidLoad does that through the weak members set at the end.
void ApplyAuctionAuthorityViewController::loadView() {
  const auto screen = platform::environment().screen();
  auto view = platform::makeView<platform::View>(platform::Rect{{0, 0}, {screen.width, screen.height}});
  view->setBackgroundColor(palette::pageGrey());
  // The two kind tabs with the marker under the chosen one.
  auto tabs = platform::makeView<platform::View>(platform::Rect{{0, 0}, {screen.width, kTabHeight}});
  tabs->setBackgroundColor(platform::Color::white());
  auto person = platform::Button::make();
  person->setFrame({{0, 0}, {screen.width / 2, kTabHeight}});
  person->setTitle("个人", platform::ControlState::Normal);
  auto merchant = platform::Button::make();
  merchant->setFrame({{screen.width / 2, 0}, {screen.width / 2, kTabHeight}});
  merchant->setTitle("商户", platform::ControlState::Normal);
  for (auto& b : {person, merchant}) {
    b->setTitleColor(kGrey, platform::ControlState::Normal);
    b->setTitleColor(kOrange, platform::ControlState::Selected);
    tabs->addSubview(b);
  }
  // The person tab starts out selected with the marker on the left half, which matches an
  // authorityType of 0.
  person->setSelected(true);
  auto marker = platform::makeView<platform::View>(platform::Rect{{0, kTabHeight - 2}, {screen.width / 2, 2}});
  marker->setBackgroundColor(kOrange);
  tabs->addSubview(marker);
  view->addSubview(tabs);
  auto table = platform::makeView<platform::TableView>(
      platform::Rect{{0, kTabHeight + 10}, {screen.width, screen.height - kTabHeight - 10}});
  table->setBackgroundColor(palette::pageGrey());
  table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  view->addSubview(table);

  // Both forms exist from the start, so text and pictures entered for one kind survive a switch to
  // the other and back.
  personCell_ = makeFormCell(false);
  merchantCell_ = makeFormCell(true);
  confirmCell_ = std::make_shared<platform::TableViewCell>();
  confirmCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  auto content = confirmCell_->contentView();
  content->setBackgroundColor(palette::pageGrey());
  auto agree = platform::Button::make();
  agree->setFrame({{15, 23}, {18, 18}});
  agree->layer().setBorderWidth(1);
  agree->layer().setBorderColor(platform::Color::rgb(183, 183, 183));
  agree->layer().setCornerRadius(2);
  // The tick is the title for the selected state only, so toggling the selection is enough to draw
  // or clear it.
  agree->setTitle("✓", platform::ControlState::Selected);
  agree->setTitleColor(kOrange, platform::ControlState::Selected);
  auto label = platform::makeView<platform::Label>(platform::Rect{{40, 20}, {screen.width - 55, 24}});
  label->setText("我已阅读并同意《多凡特买家代理协议》");
  label->setFont(platform::Font::system(13));
  label->setTextColor(kGrey);
  // The tap recognizer that viewDidLoad adds needs the label to accept touches.
  label->setUserInteractionEnabled(true);
  auto submit = platform::Button::make();
  submit->setFrame({{15, 64}, {screen.width - 30, 44}});
  submit->setTitle("提交申请", platform::ControlState::Normal);
  const platform::EdgeInsets caps{4, 4, 4, 4};
  submit->setBackgroundImage(platform::Image::named("button_orange").resizableImage(caps), platform::ControlState::Normal);
  submit->setBackgroundImage(platform::Image::named("button_orange_pressed").resizableImage(caps),
                             platform::ControlState::Highlighted);
  content->addSubview(agree);
  content->addSubview(label);
  content->addSubview(submit);

  // The members are weak, so the views must stay reachable from the view given to setView or from
  // the strongly held cells once these locals go out of scope.
  table_ = table;
  personButton_ = person;
  merchantButton_ = merchant;
  marker_ = marker;
  agree_ = agree;
  agreementLabel_ = label;
  submit_ = submit;
  setView(view);
}

// Creates the view model before the table gets its data source, because the row callbacks read
// authorityType without a null check.
void ApplyAuctionAuthorityViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("申请竞拍权限");
  attachBackButton(*this);
  enableInteractivePopGestureRecognizer(*this, true);
  viewModel_ = std::make_shared<ApplyAuctionAuthorityViewModel>();
  // Ties a button to a member function of the page. The action pointer is copied into the
  // callback, so it outlives this local helper.
  auto on = [this](const std::shared_ptr<platform::Button>& button, void (ApplyAuctionAuthorityViewController::*action)()) {
    if (!button) return;
    button->addTarget(button.get(), platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [action](ApplyAuctionAuthorityViewController& page, platform::Control&) {
                        (page.*action)();
                      }));
  };
  on(personButton(), &ApplyAuctionAuthorityViewController::clickPersonButton);
  on(merchantButton(), &ApplyAuctionAuthorityViewController::clickMerchantButton);
  on(agreeButton(), &ApplyAuctionAuthorityViewController::clickAgreeButton);
  on(submitButton(), &ApplyAuctionAuthorityViewController::clickSubmitButton);
  if (auto label = agreementLabel_.lock()) {
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The tap position is measured in the label's own coordinates, which agreementLabelTapped
    // expects.
    tap->addTarget(this, platform::weakBind(this, [](ApplyAuctionAuthorityViewController& page, platform::GestureRecognizer& g) {
                     if (auto view = g.view()) page.agreementLabelTapped(g.locationInView(view.get()).x);
                   }));
    label->addGestureRecognizer(tap);
  }
  auto delegate = std::dynamic_pointer_cast<platform::TextFieldDelegate>(shared_from_this());
  for (auto field : {personIdentityTextField(), merchantIdentityTextField(), merchantLiceseTextField()}) {
    if (field) field->setDelegate(delegate);
  }
  if (auto table = table_.lock()) {
    table->setDataSource(std::dynamic_pointer_cast<platform::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<platform::TableViewDelegate>(shared_from_this()));
    // Comes last, when the view model, data source and delegate are all in place.
    table->reloadData();
  }
}

void ApplyAuctionAuthorityViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The bar holds the way back, whichever stack the page lands on (home's hides its bar).
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  // Places the marker without animation, so that it agrees with the chosen kind whenever the page
  // comes up.
  updateMarker();
}

void ApplyAuctionAuthorityViewController::backButtonPressed() {
  // The first page of a stack presented for it closes the presentation: popping would leave it.
  auto nav = navigationController();
  // Dismissal needs all of these: no custom present animation on the page, a stack holding this
  // page alone, and a stack that was itself presented. In every other case the default back action
  // runs.
  if (!useKDMPresentAnimation(*this) && nav && nav->viewControllers().size() == 1 && nav->viewControllers().front().get() == this &&
      nav->presentingViewController()) {
    nav->dismissViewControllerAnimated(true);
    return;
  }
  defaultBackButtonPressed(*this);
}

// Puts the marker under the chosen tab; on a screen 320 wide its x is 0 for a person and 160 for a
// merchant. Only x changes, so a caller can run this inside an animation block.
void ApplyAuctionAuthorityViewController::updateMarker() {
  auto marker = marker_.lock();
  if (!marker) return;
  const double width = platform::environment().screen().width;
  auto frame = marker->frame();
  frame.origin.x = viewModel_->authorityType == 0 ? 0 : width / 2;
  marker->setFrame(frame);
}

void ApplyAuctionAuthorityViewController::clickPersonButton() {
  // The running submission applies for the kind it started with; the tabs wait for its end.
  if (viewModel_->authorityType == 0 || viewModel_->isSubmitting()) return;
  // Set before the reload and the marker move, since the row callbacks and updateMarker both read
  // it.
  viewModel_->authorityType = 0;
  if (auto b = personButton()) b->setSelected(true);
  if (auto b = merchantButton()) b->setSelected(false);
  if (auto table = table_.lock()) table->reloadData();
  platform::View::animate(0.2, platform::weakBind(this, [](ApplyAuctionAuthorityViewController& page) { page.updateMarker(); }));
}

// Mirrors clickPersonButton: a tap on the tab already chosen, or during a submission, changes
// nothing.
void ApplyAuctionAuthorityViewController::clickMerchantButton() {
  if (viewModel_->authorityType != 0 || viewModel_->isSubmitting()) return;
  viewModel_->authorityType = 1;
  if (auto b = personButton()) b->setSelected(false);
  if (auto b = merchantButton()) b->setSelected(true);
  if (auto table = table_.lock()) table->reloadData();
  platform::View::animate(0.2, platform::weakBind(this, [](ApplyAuctionAuthorityViewController& page) { page.updateMarker(); }));
}

// Row 0 is the form of the chosen kind and row 1 holds the agreement and the submit button.
int ApplyAuctionAuthorityViewController::numberOfRowsInSection(platform::TableView&, int) { return 2; }

std::shared_ptr<platform::TableViewCell> ApplyAuctionAuthorityViewController::cellForRowAtIndexPath(platform::TableView&,
                                                                                                  platform::IndexPath path) {
  // Returns the same stored cell each time instead of a reused one, because the cell itself
  // carries what the user has entered.
  if (path.row == 0) return viewModel_->authorityType == 0 ? personCell_ : merchantCell_;
  if (path.row == 1) return confirmCell_;
  return std::make_shared<platform::TableViewCell>();
}

double ApplyAuctionAuthorityViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  // The merchant form has a second number row of 44 points, so its photos start lower. Its last
  // caption ends at 88 + 30 + 150 + 124 = 392, within the 467; for a person it ends at 348, within
  // the 420.
  if (path.row == 0) return viewModel_->authorityType == 0 ? 420 : 467;
  return path.row == 1 ? 131 : 0;
}

// Dragging the table closes the keyboard, whichever of the three fields has it.
void ApplyAuctionAuthorityViewController::scrollViewWillBeginDragging(platform::ScrollView&) {
  for (auto field : {personIdentityTextField(), merchantIdentityTextField(), merchantLiceseTextField()}) {
    if (field) field->resignFirstResponder();
  }
}

bool ApplyAuctionAuthorityViewController::textFieldShouldReturn(platform::TextField& field) {
  // Only the merchant identity field has a field after it, so return moves on to the licence
  // number there and closes the keyboard elsewhere.
  if (&field == merchantIdentityTextField().get()) {
    if (auto license = merchantLiceseTextField()) license->becomeFirstResponder();
  } else {
    field.resignFirstResponder();
  }
  return true;
}

// ---- photos ----

void ApplyAuctionAuthorityViewController::setPhoto(Photo place, std::optional<platform::Image> image) {
  auto& person = viewModel_->personModel;
  auto& merchant = viewModel_->merchantModel;
  // Indexed by the Photo value, so the entries must keep the enum's order; a swapped pair would
  // store a picture under the wrong document.
  std::optional<platform::Image>* slots[kPhotoCount] = {&person.identityFrontImage,   &person.identityBackImage,
                                                        &person.identityGroupImage,   &merchant.licenseImage,
                                                        &merchant.organizationImage, &merchant.taxRegisterationImage};
  *slots[place] = image;
  // The views follow the model at once: without a picture, both the image view and the delete
  // button hide and the add button is uncovered again.
  const auto& views = places_[place];
  if (auto imageView = views.imageView.lock()) {
    imageView->setImage(image);
    imageView->setHidden(!image);
  }
  if (auto remove = views.deleteButton.lock()) remove->setHidden(!image);
}

void ApplyAuctionAuthorityViewController::clickAddPhoto(Photo place) {
  // The sheet and the picker do not know which place was tapped, so the handler carries it until
  // the picture arrives. It is set before the sheet opens, and the next tap on a place replaces
  // it.
  completeInputPhotoHandler_ = platform::weakBind(
      this, [place](ApplyAuctionAuthorityViewController& page, const platform::Image& image) { page.setPhoto(place, image); });
  showPhotoActionSheet();
}

// Storing no picture also makes the view model's check ask for this document again.
void ApplyAuctionAuthorityViewController::clickDeletePhoto(Photo place) { setPhoto(place, std::nullopt); }

void ApplyAuctionAuthorityViewController::showPhotoActionSheet() {
  auto sheet = platform::makeView<platform::ActionSheet>(
      "", std::dynamic_pointer_cast<platform::ActionSheetDelegate>(shared_from_this()), "取消", std::nullopt,
      std::vector<std::string>{"拍照", "相册"});
  sheet->showInView(viewIfLoaded());
}

// Buttons are told apart by title, so the two texts must equal those passed in
// showPhotoActionSheet; their order in the sheet does not matter.
void ApplyAuctionAuthorityViewController::clickedButtonAtIndex(platform::ActionSheet& sheet, int index) {
  if (index == sheet.cancelButtonIndex()) return;
  const std::string title = sheet.buttonTitleAtIndex(index);
  if (title == "拍照") showImagePickerType(platform::ImagePickerSourceType::Camera);
  if (title == "相册") showImagePickerType(platform::ImagePickerSourceType::SavedPhotosAlbum);
}

void ApplyAuctionAuthorityViewController::showImagePickerType(platform::ImagePickerSourceType type) {
  // The check comes before the picker is made, so a device without the source gets a message and
  // no picker opens.
  if (!platform::ImagePickerController::isSourceTypeAvailable(type)) {
    TaviProgressHUD::showInfoWithStatus(type == platform::ImagePickerSourceType::Camera ? kNoCameraText
                                                                                        : "无法打开相册");
    return;
  }
  auto picker = std::make_shared<platform::ImagePickerController>();
  picker->setSourceType(type);
  picker->setDelegate(std::dynamic_pointer_cast<platform::ImagePickerControllerDelegate>(shared_from_this()));
  presentViewController(picker, true);
}

void ApplyAuctionAuthorityViewController::didFinishPickingMediaWithInfo(platform::ImagePickerController& picker,
                                                                        const platform::PickedMediaInfo& info) {
  // Anything but an image with its original data leaves the place as it was and just closes the
  // picker.
  if (info.mediaType == platform::kMediaTypeImage && info.originalImage) {
    // The picture is scaled down before it is stored, so the preview and the upload both use the
    // small one.
    if (completeInputPhotoHandler_) completeInputPhotoHandler_(scaleImage(*info.originalImage));
    picker.dismissViewControllerAnimated(false);
    return;
  }
  picker.dismissViewControllerAnimated(true);
}

// The place keeps the picture it had, if any, because the stored handler is not called.
void ApplyAuctionAuthorityViewController::imagePickerControllerDidCancel(platform::ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

// ---- agreement and submission ----

void ApplyAuctionAuthorityViewController::clickAgreeButton() {
  // The tick lives only in the button's selected state until clickSubmitButton copies it to the
  // view model.
  if (auto agree = agreeButton()) agree->setSelected(!agree->isSelected());
}

void ApplyAuctionAuthorityViewController::agreementLabelTapped(double x) {
  // Only the part of the label right of 110 points opens the agreement: x = 110 does nothing, x =
  // 111 opens it.
  if (x <= kAgreementTapStart) return;
  openURL(*this, hostFor(kdm_config::kMainApiHost) + "HtmlPage/Protocol.html");
}

// Copies the tick and the numbers from the controls into the view model, has them checked, and
// only then starts the uploads. The photos are already in the model, put there by setPhoto.
void ApplyAuctionAuthorityViewController::clickSubmitButton() {
  // One submission at a time: a second tap would upload everything again and apply twice.
  if (viewModel_->isSubmitting()) return;
  auto agree = agreeButton();
  viewModel_->isAgreedDorvantelLicense = agree && agree->isSelected();
  auto text = [](const std::shared_ptr<platform::TextField>& field) { return field ? field->text() : std::string(); };
  // Only the chosen kind's numbers are read, and the other model keeps what it had.
  if (viewModel_->authorityType == 0) {
    viewModel_->personModel.identity = text(personIdentityTextField());
  } else {
    viewModel_->merchantModel.identity = text(merchantIdentityTextField());
    viewModel_->merchantModel.license = text(merchantLiceseTextField());
  }
  // The check has already shown its message, so the page just stops here.
  if (!viewModel_->validateInput()) return;
  // The success keeps the page until the completion page has taken the window.
  auto page = shared_from_this();
  // A failure leaves the page as it is with its entries, and the next tap on submit starts again
  // with the first photo.
  viewModel_->submitApplyInfosWithSuccess([page] { ApplyAuctionAuthorityCompleteViewController::show(); },
                                          [] { TaviProgressHUD::showInfoWithStatus("上传失败，请重试！"); });
}

}  // namespace app
