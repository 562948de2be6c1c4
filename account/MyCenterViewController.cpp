/*
 * Shows the signed-in dealer's picture, names, deposit, coupons, U coins and car counts, and opens
 * the pages behind them. The view is built once with what the app has stored; then each appearance
 * requests fresh figures, and leaving the page cancels that request. One update method writes all
 * figures, from a reply or, given none, from the stored deposit. Car rows are matched by index to
 * the reply's counts and to the list page's type, so their order matters.
 */
#include "account/MyCenterViewController.h"

#include "account/KDMUploadImageAPI.h"
#include "account/NoticeListController.h"
#include "account/VendorInfoManger.h"
#include "core/KDMWebViewController.h"
#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "core/SettingManager.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/net/NetworkResponseBase.h"
#include "core/session/UserManager.h"
#include "core/util/Palette.h"
#include "discovery/LocationManager.h"
#include "money/DepositViewController.h"
#include "mycars/MyCarViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/TaviProgressHUD.h"

namespace app {

using platform::AttributedString;
using platform::Color;
using platform::Rect;

namespace {

constexpr double kHeaderHeight = 150;
constexpr double kMoneyRowHeight = 62;
constexpr double kCarRowHeight = 60;
constexpr double kCarSectionHeaderHeight = 12;
// Half of this is the corner radius set in viewDidLoad, which makes the picture a circle.
constexpr double kHeadImageSize = 92;
const Color kPageGrey = palette::pageGrey();
const Color kShortfallRed = Color::rgb(231, 20, 20);
// Given to both the separators and the layout margins of the table.
const platform::EdgeInsets kRowInsets{0, 12, 0, 12};

// Null when nobody is signed in; each caller checks before reading a field.
std::shared_ptr<KDMUser> currentUser() { return UserManager::sharedInstance().currentUser(); }

std::shared_ptr<platform::Label> headerLabel(Rect frame, double size) {
  auto label = platform::makeView<platform::Label>(frame);
  label->setFont(platform::Font::system(size));
  label->setTextColor(Color::white());
  return label;
}

}  // namespace

// The position of a row is its meaning: row 2 takes carCountArray[2] and opens the car list with
// type 2. Reordering these entries would show counts and lists under the wrong titles. The "0"
// values are blanked by the first update in viewDidLoad, before a reply can arrive.
MyCenterViewController::MyCenterViewController() {
  setTitle("个人中心");
  carsTypeArray_ = {{"attentionCarICon", "关注的车", "0"},
                    {"bidCarIcon", "出价的车", "0"},
                    {"boughtCarICon", "拍到的车", "0"},
                    {"soldCarIcon", "卖出的车", "0"}};
}

// Only creates the views. The table gets its header, footer, data source and delegate in
// viewDidLoad, once the cell class is registered.
void MyCenterViewController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  mainTableView_ = platform::makeView<platform::TableView>(Rect::make(0, 0, screen.width(), screen.height()),
                                                           platform::TableViewStyle::Plain);
  mainTableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  root->addSubview(mainTableView_);
  buildHeader(screen.width());
  buildMoneyCell(screen.width());
  // One view is enough, because only the car section shows a header.
  headView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), kCarSectionHeaderHeight));
  headView_->setBackgroundColor(kPageGrey);
  footView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), 20));
  setView(root);
}

void MyCenterViewController::buildHeader(double width) {
  userMessageView_ = platform::makeView<platform::View>(Rect::make(0, 0, width, kHeaderHeight));
  userMessageView_->setBackgroundColor(palette::orange());
  userHeadImageView_ = platform::makeView<platform::ImageView>(Rect::make(20, 24, kHeadImageSize, kHeadImageSize));
  // Turned on so that the tap recognizer added below receives touches.
  userHeadImageView_->setUserInteractionEnabled(true);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // Bound weakly, since the page holds the picture view and the view holds the recognizer.
  tap->addTarget(this, platform::weakBind(this, [](MyCenterViewController& page, platform::GestureRecognizer&) {
                   page.selectUserHeadImageGester();
                 }));
  userHeadImageView_->addGestureRecognizer(tap);
  // The text column starts at 20 + 92 + 16 = 128; on a screen 320 wide it is 180 wide, leaving 12
  // at the right. A very narrow width gives 0 instead of a negative size.
  const double x = 20 + kHeadImageSize + 16;
  const double textWidth = std::max(0.0, width - x - 12);
  userNameLable_ = headerLabel(Rect::make(x, 30, textWidth, 24), 18);
  userLevelLable_ = headerLabel(Rect::make(x, 58, textWidth, 18), 13);
  userProfessionLevelLable_ = headerLabel(Rect::make(x, 78, textWidth, 18), 13);
  userCompanyLable_ = headerLabel(Rect::make(x, 98, textWidth, 18), 13);
  chargeDepositeLab_ = headerLabel(Rect::make(x, 124, textWidth, 16), 12);
  chargeDepositeLab_->setText("保证金不足，点击下方充值");
  chargeDepositeLab_->setTextColor(Color::rgb(255, 236, 222));
  // Shown and hidden together with the red dot by isShowDepositeRedDot.
  chargeDepositeLab_->setHidden(true);
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           userHeadImageView_, userNameLable_, userLevelLable_, userProfessionLevelLable_, userCompanyLable_,
           chargeDepositeLab_}) {
    userMessageView_->addSubview(v);
  }
}

// Makes one tappable third of the money row and hands its label back through the reference
// parameter, so the page can set the figure later. It adds the button to userMoneyCell_, which
// must exist by then.
std::shared_ptr<platform::Button> MyCenterViewController::figureButton(double x, double width,
                                                                       std::shared_ptr<platform::Label>& label) {
  auto button = platform::Button::make();
  button->setFrame(Rect::make(x, 0, width, kMoneyRowHeight));
  button->setBackgroundImage(platform::Image::named("person_button_pressed").stretchableImage(5, 5),
                             platform::ControlState::Highlighted);
  label = platform::makeView<platform::Label>(Rect::make(0, 6, width, kMoneyRowHeight - 12));
  // Two lines: the figure with its unit above, the caption below.
  label->setNumberOfLines(2);
  label->setFont(platform::Font::system(13));
  label->setTextColor(Color::white());
  label->setTextAlignment(platform::TextAlignment::Center);
  // Touches on the text have to reach the button underneath.
  label->setUserInteractionEnabled(false);
  button->addSubview(label);
  userMoneyCell_->contentView()->addSubview(button);
  return button;
}

// Builds the money row as a single cell kept for the page's lifetime, not one dequeued from the
// table. Its labels can therefore be updated directly, without a table reload.
void MyCenterViewController::buildMoneyCell(double width) {
  userMoneyCell_ = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "userMoneyCell");
  userMoneyCell_->setFrame(Rect::make(0, 0, width, kMoneyRowHeight));
  userMoneyCell_->setBackgroundColor(Color::rgb(235, 110, 0));
  userMoneyCell_->contentView()->setBackgroundColor(Color::rgb(235, 110, 0));
  // The three buttons show their own pressed image, so the row as a whole has no selection look.
  userMoneyCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  const double third = width / 3;
  depositButton_ = figureButton(0, third, depositLable_);
  couponButton_ = figureButton(third, third, couponLable_);
  // The last button takes what is left of the width, so rounding in the thirds leaves no gap at
  // the right edge.
  ucoinButton_ = figureButton(2 * third, width - 2 * third, ucoinLable_);
  redDotImage_ = platform::makeView<platform::ImageView>(Rect::make(third - 22, 10, 8, 8));
  std::static_pointer_cast<platform::ImageView>(redDotImage_)->setImage(platform::Image::named("newMessageDot"));
  redDotImage_->setHidden(true);
  // The dot sits inside the deposit button, so its x counts from that button's left edge.
  depositButton_->addSubview(redDotImage_);
  depositButton_->addTarget(this, platform::ControlEventTouchUpInside,
                            platform::weakBind(this, [](MyCenterViewController& page, platform::Control&) {
                              page.clickDepositButton();
                            }));
  couponButton_->addTarget(this, platform::ControlEventTouchUpInside,
                           platform::weakBind(this, [](MyCenterViewController& page, platform::Control&) {
                             page.clickCouponButton();
                           }));
  ucoinButton_->addTarget(this, platform::ControlEventTouchUpInside,
                          platform::weakBind(this, [](MyCenterViewController& page, platform::Control&) {
                            page.clickUCoinButton();
                          }));
}

// Shows the default picture and the stored deposit first, so the page has content before the file
// read or the network answers. The request itself is sent in viewWillAppear.
void MyCenterViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  vendorInfoManger_ = &VendorInfoManger::sharedInstance();
  userHeadImageView_->layer().setCornerRadius(kHeadImageSize / 2);
  userHeadImageView_->layer().setBorderWidth(0.3);
  userHeadImageView_->layer().setBorderColor(Color::white());
  userHeadImageView_->setClipsToBounds(true);
  // headImage_ is not loaded yet at this point, so this puts up the default picture.
  updataHeadImage();
  // The stored picture is a file read: off the main queue, shown on it.
  auto user = currentUser();
  // Copied here, so the background block works on its own value and never touches the session
  // object.
  const std::optional<std::string> userId = user ? user->userId : std::nullopt;
  // Made on the main queue and bound weakly: the file read does not keep a closed page alive, and
  // its result is dropped if the page has gone.
  auto show = platform::weakBind(this, [](MyCenterViewController& page, std::optional<platform::Image> image) {
    page.headImage_ = std::move(image);
    page.updataHeadImage();
  });
  platform::globalQueue().async([userId, show] {
    // Stays empty when no file is stored for this user; the page then keeps the default picture.
    std::optional<platform::Image> image;
    if (auto data = SettingManager::getUserImageWithUserId(userId)) {
      image = platform::Image::fromData(std::string(data->begin(), data->end()));
    }
    // Back to the main queue, because showing the picture changes a view.
    platform::mainQueue().async([show, image] { show(image); });
  });

  noticeButton_ = platform::Button::make();
  noticeButton_->setFrame(Rect::make(0, 0, 24, 24));
  noticeButton_->setBackgroundImage(platform::Image::named("messageBox"), platform::ControlState::Normal);
  noticeButton_->setBackgroundImage(platform::Image::named("messageBox_pressed"), platform::ControlState::Highlighted);
  noticeButton_->setEnlargeEdgeWithTop(0, 0, 0, 30);
  noticeButton_->addTarget(this, platform::ControlEventTouchUpInside,
                           platform::weakBind(this, [](MyCenterViewController& page, platform::Control&) {
                             page.pushToNoticeListController();
                           }));
  noticeRedDotImageView_ = platform::makeView<platform::ImageView>(Rect::make(14, -0.5, 12, 12));
  noticeRedDotImageView_->setImage(platform::Image::named("newMessageDot"));
  noticeRedDotImageView_->setHidden(true);
  noticeButton_->addSubview(noticeRedDotImageView_);
  navigationItem().setRightBarButtonItem(platform::BarButtonItem::withCustomView(noticeButton_));

  view()->setBackgroundColor(kPageGrey);
  mainTableView_->registerClass<MyAllKindsCarListCell>(kMyAllKindsCarListCellIdentifier);
  mainTableView_->setTableHeaderView(userMessageView_);
  mainTableView_->setTableFooterView(footView_);
  mainTableView_->setBackgroundView(nullptr);
  mainTableView_->setBackgroundColor(Color::clear());
  mainTableView_->setSeparatorInset(kRowInsets);
  mainTableView_->setLayoutMargins(kRowInsets);
  // The page must already be owned by a shared_ptr here, or shared_from_this throws.
  auto self = std::static_pointer_cast<MyCenterViewController>(shared_from_this());
  // The aliasing constructor yields a pointer to the interface part of the page that shares the
  // page's ownership count, so no second owner is created.
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  // No reply yet, so the null model selects the stored deposit and blank figures.
  updataCarCountAndFundAndUCoinsAndDeposite(nullptr);
  // Taken away by the reply, by a failure or when the page starts to leave.
  TaviProgressHUD::showWithStatus("努力加载中...", *this);
}

// Requests the figures on every appearance, so a change made on a page opened from here shows on
// return. viewDidLoad must have run, as it sets the manager used below.
void MyCenterViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  auto navigation = navigationController();
  // Added once, on the first appearance inside a navigation stack; later appearances find the
  // strip in place.
  if (!navbarMaskView_ && navigation) {
    auto bar = navigation->navigationBar();
    // Three points high and starting one point above the bar's bottom: with a bar 44 high it
    // covers 43 to 46, laying the header's orange over the edge between bar and page.
    navbarMaskView_ = platform::makeView<platform::View>(
        Rect::make(0, bar->bounds().height() - 1, platform::screenBounds().width(), 3));
    navbarMaskView_->setBackgroundColor(palette::orange());
    bar->addSubview(navbarMaskView_);
  }
  // The unread count is read again on each appearance; the dot needs at least one message.
  noticeRedDotImageView_->setHidden(LocationManager::sharedInstance().centerCityModel().unReadMsgNum().get() < 1);
  auto user = currentUser();
  // Captured by the reply block too, so that the deposit is stored against the session that asked,
  // even if another is active by then.
  const std::optional<std::string> sessionId = user ? user->sessionId : std::nullopt;
  vendorInfoManger_->setGetVendorInfoMangerWithSessionId(
      sessionId,
      platform::weakBind(this,
                         [sessionId](MyCenterViewController& page, const std::shared_ptr<KDMVendorInfoModel>& model) {
                           TaviProgressHUD::dismiss();
                           // The car page's deposit checks read the stored figure; it is kept only
                           // for the session it was asked with, and saved so a restart keeps it.
                           if (model && model->fund) UserManager::sharedInstance().setFund(*model->fund, sessionId);
                           // Runs for a null model as well, which falls back to the stored
                           // figures.
                           page.updataCarCountAndFundAndUCoinsAndDeposite(model);
                         }),
      platform::weakBind(this, [](MyCenterViewController&, const VendorInfoFailure&) {
        // What the page showed stays: a failed refresh says so and never shows zeros as the
        // dealer's figures.
        TaviProgressHUD::dismiss();
        TaviProgressHUD::showInfoWithStatus("网络不给力", TaviProgressHUD::MaskType::None);
      }));
}

void MyCenterViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // The overlay is not part of this page's view, so it is dismissed here instead of staying over
  // the next page.
  TaviProgressHUD::dismiss();
}

void MyCenterViewController::viewDidDisappear(bool animated) {
  BaseViewController::viewDidDisappear(animated);
  // Cancelled only once the page is fully gone; a reply during the transition is still applied.
  // The pointer is checked because viewDidLoad sets it.
  if (vendorInfoManger_) vendorInfoManger_->cancelGetVendorInfApi();
}

// Each caption is a unit, a line break and a name. The break matters:
// getButtonAttributedTextWithText cuts there when no figure is known. Type 3 takes the place of
// type 0 when the deposit is too low.
std::string MyCenterViewController::getFoudAndUCoinsAndDepositeWithType(int type) {
  switch (type) {
    case 0: return "元\n可用保证金";
    case 1: return "张\n代金券";
    case 2: return "个\nU币";
    case 3: return "元\n保证金不足";
    default: return " ";
  }
}

// Joins figure and caption: "5" with type 1 gives "5张\n代金券". Without a figure the unit goes too
// and only "\n代金券" remains.
AttributedString MyCenterViewController::getButtonAttributedTextWithText(const std::optional<std::string>& text,
                                                                         int type) {
  platform::ParagraphStyle paragraph;
  paragraph.alignment = platform::TextAlignment::Center;
  const std::string caption = getFoudAndUCoinsAndDepositeWithType(type);
  if (text) return AttributedString(*text + caption, {{}, {}, paragraph});
  // No figure known: the caption under an empty line, never a 0 the dealer could take for his.
  paragraph.paragraphSpacing = 4;
  const auto lineBreak = caption.find('\n');
  // Cutting at the break keeps the break itself, which leaves the first line empty. A caption
  // without one, as for an unknown type, is used whole.
  return AttributedString(lineBreak == std::string::npos ? caption : caption.substr(lineBreak), {{}, {}, paragraph});
}

// Switches all signs of a low deposit together: the dot, the hint in the header and the colour of
// the figure. It recolours the text already in the label, so it must be called after that text is
// set; a later setAttributedText would lose the colour.
void MyCenterViewController::isShowDepositeRedDot(bool show) {
  redDotImage_->setHidden(!show);
  chargeDepositeLab_->setHidden(!show);
  AttributedString text = depositLable_->attributedText().value_or(AttributedString(depositLable_->text()));
  // White is applied explicitly as well, over the full length, so a deposit that is sufficient
  // again loses its red.
  text.addAttributes({show ? kShortfallRed : Color::white(), {}, {}}, {0, text.length()});
  depositLable_->setAttributedText(text);
}

// The one place that writes the figures. A null model means nothing was received: the stored
// deposit is shown and the rest left blank. With a model every figure is replaced.
void MyCenterViewController::updataCarCountAndFundAndUCoinsAndDeposite(const std::shared_ptr<KDMVendorInfoModel>& model) {
  if (!model) {
    // Before any reply: the deposit the app holds for the dealer, and no number for the rest.
    for (const auto& label : {userNameLable_, userLevelLable_, userProfessionLevelLable_, userCompanyLable_}) {
      label->setText("");
    }
    auto user = currentUser();
    const std::optional<std::string> stored = user ? user->fund : std::nullopt;
    // An unknown deposit is not a low one: without a stored figure no warning appears.
    const bool low = stored && platform::integerValue(*stored) < kDepositShortfallLimit;
    depositLable_->setAttributedText(getButtonAttributedTextWithText(stored, low ? 3 : 0));
    isShowDepositeRedDot(low);
    couponLable_->setAttributedText(getButtonAttributedTextWithText(std::nullopt, 1));
    ucoinLable_->setAttributedText(getButtonAttributedTextWithText(std::nullopt, 2));
    // Empty means unknown, and cellForRowAtIndexPath then shows no number.
    for (auto& row : carsTypeArray_) row.carCounts = "";
    mainTableView_->reloadData();
    return;
  }
  auto user = currentUser();
  // The name comes from the signed-in user, not from the reply; the other three header lines come
  // from the model.
  userNameLable_->setText(user ? user->userName.value_or("") : "");
  userLevelLable_->setText(model->levelName.value_or(""));
  userProfessionLevelLable_->setText(model->corpName.value_or(""));
  userCompanyLable_->setText(model->shortCorpName.value_or(""));
  // A figure an accepted reply leaves out reads as 0.
  const std::string fund = model->fund.value_or("0");
  // A reply without a deposit has become "0" above, so it goes through this same comparison and is
  // not treated as unknown.
  const bool low = platform::integerValue(fund) < kDepositShortfallLimit;
  depositLable_->setAttributedText(getButtonAttributedTextWithText(fund, low ? 3 : 0));
  isShowDepositeRedDot(low);
  couponLable_->setAttributedText(getButtonAttributedTextWithText(model->couponNum.value_or("0"), 1));
  ucoinLable_->setAttributedText(getButtonAttributedTextWithText(model->currUCoins.value_or("0"), 2));
  for (std::size_t i = 0; i < carsTypeArray_.size(); ++i) {
    // A reply with fewer counts than rows leaves the rest blank: with three counts, row 3 shows no
    // number. Extra counts are ignored.
    carsTypeArray_[i].carCounts = i < model->carCountArray.size() ? model->carCountArray[i] : "";
  }
  // The car rows read their counts only when a cell is filled, so they need the reload; the money
  // labels were already set directly.
  mainTableView_->reloadData();
}

// Safe to call at any time after loadView: without a loaded or chosen picture it shows the default
// one.
void MyCenterViewController::updataHeadImage() {
  userHeadImageView_->setImage(headImage_ ? *headImage_ : platform::Image::named("defaultVenderImage"));
}

// Wraps the page in its own navigation stack and presents it like a push. The surrounding
// navigation controller presents when there is one, otherwise this page does. A null page is
// ignored, so a failed lookup by class name opens nothing.
void MyCenterViewController::customPushController(const std::shared_ptr<platform::ViewController>& page) {
  if (!page) return;
  auto stack = platform::NavigationController::make(page);
  if (auto own = navigationController()) {
    presentAsPushAndPopAnimation(*own, stack);
  } else {
    presentAsPushAndPopAnimation(*this, stack);
  }
}

void MyCenterViewController::clickDepositButton() { customPushController(std::make_shared<DepositViewController>()); }

// The coupon page belongs to the coupons area, which registers it by class name.
void MyCenterViewController::clickCouponButton() { customPushController(makePageOfClass("CouponViewController")); }

// Opens the U-coin shop as a web page with the session id in its address. Without a session it
// opens nothing and posts the session-invalid notification instead.
void MyCenterViewController::clickUCoinButton() {
  auto user = currentUser();
  const std::string sessionId = user ? user->sessionId.value_or("") : "";
  if (sessionId.empty()) {
    platform::NotificationCenter::defaultCenter().post(KDMNetworkSessionInvalidNotification);
    return;
  }
  // Trailing slashes are removed because the path added below begins with one.
  std::string host = KDMNetworkEngines::hostForRole(KDMNetworkEngines::Role::WXBack);
  while (!host.empty() && host.back() == '/') host.pop_back();
  // The id is a query value: escaped, so that an id with "&", "#" or "+" still reaches the shop whole.
  const std::string address = host + "/m/Default.aspx?sessionId=" + platform::percentEncode(sessionId);
  openURL(*this, address,
          platform::Json{{kKDMWebViewParamsTitleKey, "U币商城"}, {kKDMWebViewParamsShouldShowCloseButtonKey, "1"}});
}

void MyCenterViewController::pushToNoticeListController() {
  customPushController(std::make_shared<NoticeListController>());
}

// Offers album and camera; the choice comes back through clickedButtonAtIndex, for which the page
// passes itself as delegate.
void MyCenterViewController::selectUserHeadImageGester() {
  auto sheet = platform::makeView<platform::ActionSheet>(
      "", std::dynamic_pointer_cast<platform::ActionSheetDelegate>(shared_from_this()), "取消", std::nullopt,
      std::vector<std::string>{"相册", "相机"});
  sheet->showInView(view());
}

// Recognises the choice by button title, so these strings must stay equal to those in
// selectUserHeadImageGester; a title changed in one place only would make the tap do nothing.
void MyCenterViewController::clickedButtonAtIndex(platform::ActionSheet& sheet, int index) {
  if (index == sheet.cancelButtonIndex()) return;
  const std::string title = sheet.buttonTitleAtIndex(index);
  if (title == "相册") showActionSheetView(false);
  if (title == "相机") showActionSheetView(true);
}

void MyCenterViewController::showActionSheetView(bool camera) {
  const auto source = camera ? platform::ImagePickerSourceType::Camera : platform::ImagePickerSourceType::SavedPhotosAlbum;
  // A device without that source has nothing to pick from.
  if (!platform::ImagePickerController::isSourceTypeAvailable(source)) return;
  auto picker = std::make_shared<platform::ImagePickerController>();
  picker->setSourceType(source);
  // Lets the user crop, which is what supplies the edited image preferred in
  // didFinishPickingMediaWithInfo.
  picker->setAllowsEditing(true);
  picker->navigationBar()->setTranslucent(false);
  picker->setDelegate(std::dynamic_pointer_cast<platform::ImagePickerControllerDelegate>(shared_from_this()));
  presentViewController(picker, true);
}

// Encodes the picture as JPEG, saves it for the user and only then shows it. Each failure returns
// before headImage_ changes, so the old picture stays.
void MyCenterViewController::didFinishPickingMediaWithInfo(platform::ImagePickerController& picker,
                                                           const platform::PickedMediaInfo& info) {
  // Comes first because of the early returns below: the picker closes whatever becomes of the
  // picture.
  picker.dismissViewControllerAnimated(true);
  // The cropped version wins; the original is used only when there is none.
  const auto& picked = info.editedImage ? info.editedImage : info.originalImage;
  if (!picked) return;
  // A picture from a file is decoded by the encoder; one that does not decode is no picture,
  // and the dealer is told rather than left with the old one and no word. An alert, not the
  // overlay: the page's own information request, sent again as the picker leaves, takes the
  // overlay away when it answers.
  const auto tell = [](const char* text) {
    // No delegate is passed, since the button only closes the alert.
    platform::makeView<platform::AlertView>("", text, std::weak_ptr<platform::AlertViewDelegate>(),
                                            std::optional<std::string>("确定"), std::vector<std::string>{})
        ->show();
  };
  auto jpeg = jpegRepresentation(*picked, 0.5);
  if (!jpeg) {
    tell(kUnusablePictureText);
    return;
  }
  // A picture the device cannot keep is not shown either: it would be gone at the next start.
  auto user = currentUser();
  // Stored under the same user id that viewDidLoad reads with, so the picture is found again at
  // the next load.
  if (!SettingManager::writeImageToLibrary(platform::Data(jpeg->begin(), jpeg->end()), user ? user->userId : std::nullopt)) {
    tell(kAvatarNotSavedText);
    return;
  }
  // Decoded from the bytes just saved instead of taken from the picker, so the page shows the
  // picture as it was stored, compression included.
  if (auto image = platform::Image::fromData(*jpeg)) {
    headImage_ = image;
    updataHeadImage();
  }
}

void MyCenterViewController::imagePickerControllerDidCancel(platform::ImagePickerController& picker) {
  // Nothing was picked, so closing the picker is all there is to do.
  picker.dismissViewControllerAnimated(true);
}

// Section 0 is the money row, section 1 the car rows; the methods below rely on this numbering.
int MyCenterViewController::numberOfSectionsInTableView(platform::TableView&) { return 2; }

int MyCenterViewController::numberOfRowsInSection(platform::TableView&, int section) {
  return section == 0 ? 1 : static_cast<int>(carsTypeArray_.size());
}

std::shared_ptr<platform::TableViewCell> MyCenterViewController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                      platform::IndexPath path) {
  // The same cell object each time, so the figures and the dot set on it survive a reload.
  if (path.section == 0) return userMoneyCell_;
  auto cell = std::dynamic_pointer_cast<MyAllKindsCarListCell>(
      t.dequeueReusableCellWithIdentifier(kMyAllKindsCarListCellIdentifier, path));
  // An index outside the list gets its cell back unfilled instead of reading past the array.
  if (!cell || path.row < 0 || path.row >= static_cast<int>(carsTypeArray_.size())) return cell;
  const auto& row = carsTypeArray_[path.row];
  // The count is kept as text and converted here; an empty one is blanked again just below.
  cell->fillKindsCarListCellWithImageName(row.carTypeIcon, row.carTypeName, platform::integerValue(row.carCounts));
  // A count not known yet shows no number rather than 0辆.
  if (row.carCounts.empty()) cell->carCountLable()->setText("");
  return cell;
}

double MyCenterViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  return path.section == 0 ? kMoneyRowHeight : kCarRowHeight;
}

double MyCenterViewController::heightForHeaderInSection(platform::TableView&, int section) {
  // The money row directly follows the table header, so section 0 gets no gap and, below, no view.
  return section == 0 ? 0 : kCarSectionHeaderHeight;
}

std::shared_ptr<platform::View> MyCenterViewController::viewForHeaderInSection(platform::TableView&, int section) {
  return section == 0 ? nullptr : headView_;
}

void MyCenterViewController::didSelectRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  t.deselectRowAtIndexPath(path, true);
  // Taps on the money row are handled by its three buttons, not by row selection.
  if (path.section != 1) return;
  auto list = std::make_shared<MyCarViewController>();
  // The row index is passed on as the list type: row 0 opens type 0, the followed cars, and row 3
  // opens type 3, the sold ones.
  list->setType(path.row);
  customPushController(list);
}

}  // namespace app
