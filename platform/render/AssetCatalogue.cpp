/*
 * Paints the app's named pictures with cairo drawing calls instead of loading image files. A
 * static list pairs each name with an Entry, a small recipe of look, colours, glyph and radius,
 * and a map built from that list serves the lookups. draw() finds the recipe, paints the simple
 * looks itself and passes the Art ones to drawArt(), which composes them from shared helpers.
 * Glyphs go through Pango when fontconfig finds the icon font, and become plain dots otherwise.
 * Sizes come mostly from the box passed in, so one entry serves many sizes.
 */
#include "platform/render/AssetCatalogue.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/Shapes.h"
#include "platform/ui/Utf.h"

namespace platform {

namespace {

using render::roundedRect;
using render::setColor;

// The app's colours.
const Color kOrange = Color::rgb(255, 112, 26);
// The Down shades are the pressed versions of the solid fills. kOrangeTint is the pale ground
// under pressed outlines and behind icon discs.
const Color kOrangeDown = Color::rgb(220, 88, 10);
const Color kOrangeTint = Color::rgb(255, 236, 222);
const Color kGreen = Color::rgb(46, 170, 90);
const Color kGreenDown = Color::rgb(30, 135, 68);
const Color kDeepGreen = Color::rgb(18, 110, 52);
const Color kRed = Color::rgb(232, 62, 50);
const Color kYellow = Color::rgb(246, 184, 30);
const Color kBlue = Color::rgb(30, 96, 200);
const Color kBlueDown = Color::rgb(20, 70, 160);
const Color kInk = Color::gray(0.2);
const Color kGrey = Color::gray(0.6);
const Color kLightGrey = Color::gray(0.78);
const Color kPale = Color::gray(0.94);
const Color kWhite = Color::white();

// Picks the branch in AssetCatalogue::draw(), and with it which fields of an Entry are read.
enum class Look {
  Glyph,        // an icon-font glyph in `ink`, on a disc of `paper` when it is not clear
  Fill,         // a rounded rectangle of `paper`, corner `radius` (a negative radius: a pill)
  Outline,      // a rounded rectangle of `paper` edged in `ink`
  Ring,         // a circle edged in `ink`, filled with `paper`
  Art,          // drawn by a function of its own
};

// Read for Look::Art entries. The two welcome pages, the two tab pictures and the three dot
// pictures each share one drawing and differ by a detail that drawArt() picks from this value.
enum class Art { None, Splash, Welcome1, Welcome2, WelcomeGround, Wheel, WheelRing, WheelHub, Shadow, Plate,
                 PhotoPlaceholder, Dots1, Dots2, Dots3, Badge, TabsFirst, TabsSecond, PhotoGuide };

// One picture's recipe as plain data. It holds no size, so the same entry can be drawn in any box.
// The builders below fill it by position, so a field added, removed or moved here has to be
// changed in each of them too.
struct Entry {
  Look look = Look::Fill;
  char32_t glyph = 0;
  Color ink;
  // For a glyph, an alpha above zero is what makes draw() paint a disc and shrink the icon to fit
  // it; clear means the icon takes the whole square.
  Color paper = Color::clear();
  // A length in the same units as the box. It does not scale with the box, so a radius of 4 looks
  // rounder on a small button than on a large one.
  double radius = 0;
  Art art = Art::None;
};

Entry glyph(char32_t cp, Color ink, Color disc = Color::clear()) { return {Look::Glyph, cp, ink, disc, 0, Art::None}; }
Entry fill(Color paper, double radius = 4) { return {Look::Fill, 0, {}, paper, radius, Art::None}; }
// The -1 is a flag, not a length: draw() turns a negative radius into half the box's height. In a
// box 40 wide and 10 high the corners get a radius of 5, which rounds the short ends fully.
Entry pill(Color paper) { return fill(paper, -1); }
Entry outline(Color ink, Color paper = kWhite, double radius = 4) { return {Look::Outline, 0, ink, paper, radius, Art::None}; }
// Passing one colour twice gives a solid disc, as the status dots do. A translucent `paper` with
// the same hue gives a pale disc with a firm edge, as the damage circles do.
Entry ring(Color ink, Color paper = Color::clear()) { return {Look::Ring, 0, ink, paper, 0, Art::None}; }
// The colours are hints that a drawing may ignore: the splash and the dots, for instance, use
// fixed colours, while the plate reads both.
Entry art(Art a, Color ink = kOrange, Color paper = Color::clear()) { return {Look::Art, 0, ink, paper, 0, a}; }

// Material Icons code points, by the icon's name in the font.
namespace icon {
// These lie in Unicode's private use area, where an ordinary text font has no agreed picture. That
// is why drawGlyph() checks for the icon font before it hands one of them to Pango.
constexpr char32_t home = 0xe88a, person = 0xe7fd, moreHoriz = 0xe5d3, arrowBackIos = 0xe5e0, chevronRight = 0xe5cc,
                   radioUnchecked = 0xe836, radioChecked = 0xe837, checkBox = 0xe834, checkBoxBlank = 0xe835,
                   cloudOff = 0xe2c1, visibility = 0xe8f4, visibilityOff = 0xe8f5, expandMore = 0xe5cf,
                   place = 0xe55f, gavel = 0xe90e, brokenImage = 0xe3ad, directionsCar = 0xe531,
                   localOffer = 0xe54e, receipt = 0xe8b0, policy = 0xea17,
                   supportAgent = 0xf0e2, notificationsNone = 0xe7f5, history = 0xe889, wifiOff = 0xe648,
                   eco = 0xea35, hourglass = 0xe88b, assessment = 0xe85c, info = 0xe88e, done = 0xe876,
                   error = 0xe000, helpOutline = 0xe8fd, settings = 0xe8b8, logout = 0xe9ba,
                   qrCodeScanner = 0xf206, volumeUp = 0xe050, vibration = 0xe62d, deleteSweep = 0xe16c,
                   lock = 0xe897, thumbUp = 0xe8dc, feedback = 0xe87f, phoneInTalk = 0xe61d,
                   systemUpdate = 0xe62a, emojiEvents = 0xea23,
                   carRepair = 0xea56, redeem = 0xe8b1, search = 0xe8b6, schedule = 0xe8b5, block = 0xe14b,
                   star = 0xe838, checkCircle = 0xe86c, chevronLeft = 0xe5cb, touchApp = 0xe913,
                   zoomIn = 0xe8ff;
}  // namespace icon

// The catalogue: one line per picture name the pages use.
const std::vector<std::pair<std::string, Entry>>& entries() {
  // Built on the first call, once even when several threads arrive together, and constant
  // afterwards. Names match exactly, case included. Keep them unique: of two equal names table()
  // would hold one, while names() would list both.
  static const std::vector<std::pair<std::string, Entry>> kEntries = {
      // Tab bar and navigation.
      {"tabbar_icon_home", glyph(icon::home, kGrey)},
      {"tabbar_icon_home_pressed", glyph(icon::home, kOrange)},
      {"tabbar_icon_person", glyph(icon::person, kGrey)},
      {"tabbar_icon_person_pressed", glyph(icon::person, kOrange)},
      {"tabbar_icon_more", glyph(icon::moreHoriz, kGrey)},
      {"tabbar_icon_more_pressed", glyph(icon::moreHoriz, kOrange)},
      // The back arrow sits on the orange bar beside white titles.
      {"common_button_back", glyph(icon::arrowBackIos, kWhite)},
      {"common_button_back_pressed", glyph(icon::arrowBackIos, Color::rgb(255, 204, 143))},
      {"common_arrow_right", glyph(icon::chevronRight, kLightGrey)},
      {"arrow_right_gray", glyph(icon::chevronRight, kLightGrey)},
      {"home_location_arrow", glyph(icon::expandMore, kInk)},
      {"chooseCar_icon", glyph(icon::expandMore, kOrange)},
      {"chooseCar_icon_gray", glyph(icon::expandMore, kGrey)},
      {"chooseCarAcutionEndIcon", glyph(icon::gavel, kGrey)},
      // Choices.
      {"common_button_circle", glyph(icon::radioUnchecked, kLightGrey)},
      {"common_button_circle_selected", glyph(icon::radioChecked, kOrange)},
      {"feedback_check_normal", glyph(icon::radioUnchecked, kLightGrey)},
      {"feedback_check_selected", glyph(icon::radioChecked, kOrange)},
      {"common_check_off", glyph(icon::checkBoxBlank, kLightGrey)},
      {"common_check_on", glyph(icon::checkBox, kOrange)},
      {"register_agree_normal", glyph(icon::checkBoxBlank, kLightGrey)},
      {"register_agree_selected", glyph(icon::checkBox, kOrange)},
      {"login_password_hide", glyph(icon::visibilityOff, kGrey)},
      {"login_password_show", glyph(icon::visibility, kOrange)},
      // Marks and small icons.
      {"common_red_dot", ring(kRed, kRed)},
      {"map_pin", glyph(icon::place, kRed)},
      {"bg_orange_clock", glyph(icon::schedule, kOrange)},
      {"bg_gray_clock", glyph(icon::schedule, kGrey)},
      {"no_privilege", glyph(icon::block, kLightGrey)},
      {"error_x", glyph(icon::brokenImage, kLightGrey)},
      {"ListCouponIcon", glyph(icon::localOffer, kOrange)},
      {"iconCouponRed", glyph(icon::localOffer, kRed)},
      {"iconCouponGrey", glyph(icon::localOffer, kLightGrey)},
      {"icon-lottery", glyph(icon::redeem, kRed)},
      // Behind the car header's white "可用…" text: a red label, as wide as the text's box.
      {"promotionfee", fill(kRed, 3)},
      {"carModelLogo", glyph(icon::directionsCar, kLightGrey, kPale)},
      {"valuation_wating", glyph(icon::hourglass, kLightGrey, kPale)},
      {"bg_red_damage_circle", ring(kRed, kRed.withAlpha(0.25))},
      {"bg_yellow_damage_circle", ring(kYellow, kYellow.withAlpha(0.25))},
      {"circle_red", ring(kRed, kRed)},
      {"circle_orange", ring(kOrange, kOrange)},
      {"circle_green", ring(kGreen, kGreen)},
      {"info", glyph(icon::info, kWhite)},
      {"success", glyph(icon::done, kWhite)},
      {"error", glyph(icon::error, kWhite)},
      // Rows of the personal centre and the settings.
      {"FAQicon", glyph(icon::helpOutline, kOrange)},
      {"VersionMessageicon", glyph(icon::systemUpdate, kOrange)},
      {"aboutUsIcon", glyph(icon::info, kOrange)},
      {"carCondictionIcon", glyph(icon::carRepair, kOrange)},
      {"changePwdIcon", glyph(icon::lock, kOrange)},
      {"contactSeverIcon", glyph(icon::phoneInTalk, kOrange)},
      {"exitIcon", glyph(icon::logout, kOrange)},
      {"feedBackIcon", glyph(icon::feedback, kOrange)},
      {"recommendIcon", glyph(icon::thumbUp, kOrange)},
      {"scanQRicon", glyph(icon::qrCodeScanner, kOrange)},
      {"setClearMemoryIcon", glyph(icon::deleteSweep, kOrange)},
      {"setShakeIcon", glyph(icon::vibration, kOrange)},
      {"setVoiceIcon", glyph(icon::volumeUp, kOrange)},
      {"setingIcon", glyph(icon::settings, kOrange)},
      {"attentionCarICon", glyph(icon::visibility, kOrange)},
      {"bidCarIcon", glyph(icon::gavel, kOrange)},
      {"boughtCarICon", glyph(icon::directionsCar, kOrange)},
      {"soldCarIcon", glyph(icon::receipt, kOrange)},
      {"AfterSaleCustomerManager", glyph(icon::supportAgent, kOrange)},
      {"AfterSaleDeliverySchedule", glyph(icon::directionsCar, kOrange)},
      {"defaultVenderImage", glyph(icon::person, kLightGrey, kPale)},
      {"messageBox", glyph(icon::notificationsNone, kInk)},
      {"messageBox_pressed", glyph(icon::notificationsNone, kGrey)},
      {"newMessageDot", ring(kRed, kRed)},
      {"person_button_pressed", fill(kOrangeDown)},
      // Empty lists and failures: a large pale icon.
      {"common_network_error", glyph(icon::cloudOff, kLightGrey)},
      {"noWifiIcon", glyph(icon::wifiOff, kLightGrey)},
      {"noCarIconOfACity", glyph(icon::directionsCar, kLightGrey)},
      {"noCarIconOfAttention", glyph(icon::directionsCar, kLightGrey)},
      {"noCarIconOfBid", glyph(icon::gavel, kLightGrey)},
      {"noCarIconOfBought", glyph(icon::directionsCar, kLightGrey)},
      {"noCarIconOfFilter", glyph(icon::search, kLightGrey)},
      {"noCarIconOfSold", glyph(icon::directionsCar, kLightGrey)},
      {"noDeliveringCars", glyph(icon::directionsCar, kLightGrey)},
      {"noYouLikeCars", glyph(icon::directionsCar, kLightGrey)},
      {"noCouponIcon", glyph(icon::localOffer, kLightGrey)},
      {"noDepositUsingReportIcon", glyph(icon::receipt, kLightGrey)},
      {"noIllegalRecordsIcon", glyph(icon::policy, kLightGrey)},
      {"noManagerIcon", glyph(icon::supportAgent, kLightGrey)},
      {"noNoticeIcon", glyph(icon::notificationsNone, kLightGrey)},
      {"noQueryHistoryIcon", glyph(icon::history, kLightGrey)},
      {"noRelatedEmissionsIcon", glyph(icon::eco, kLightGrey)},
      // Buttons: a plain and a pressed look each.
      {"button_orange", fill(kOrange)},
      {"button_orange_pressed", fill(kOrangeDown)},
      {"carlist_button_orange", fill(kOrange)},
      {"carlist_button_orange_pressed", fill(kOrangeDown)},
      {"conformButtonOrange", fill(kOrange)},
      // The filter page's reset button: an orange outline with ticks chosen, a grey one without.
      {"commonButtonOrangeLine", outline(kOrange)},
      {"commonButtonGaryLine", outline(kLightGrey)},
      {"conformButtonOrange_pressed", fill(kOrangeDown)},
      {"checkButton", fill(kOrange)},
      {"checkButton_pressed", fill(kOrangeDown)},
      {"checkPriceButton", fill(kOrange)},
      {"checkPriceButton_pressed", fill(kOrangeDown)},
      {"bg_hover_button", fill(kOrange, 0)},
      {"bg_hover_button_pressed", fill(kOrangeDown, 0)},
      {"bg_hover_button_not_bid", fill(kGrey, 0)},
      {"bg_hover_button_not_bid_pressed", fill(Color::gray(0.5), 0)},
      {"button_orange_line", outline(kOrange)},
      {"button_orange_line_pressed", outline(kOrange, kOrangeTint)},
      {"bg_attention_button", outline(kOrange)},
      {"attentionCarCheckButton", outline(kOrange)},
      {"attentionCarCheckButton_pressed", outline(kOrange, kOrangeTint)},
      {"boughtCarCheckButton", outline(kOrange)},
      {"boughtCarCheckButton_pressed", outline(kOrange, kOrangeTint)},
      {"historyCarCheckButton", outline(kOrange)},
      {"historyCarCheckButton_pressed", outline(kOrange, kOrangeTint)},
      {"button_green_round", pill(kGreen)},
      {"button_green_round_pressed", pill(kGreenDown)},
      {"emission_button_green", fill(kGreen)},
      {"emission_button_green_pressed", fill(kGreenDown)},
      {"emission_button_deep_green_pressed", fill(kDeepGreen)},
      {"emission_button_blue", fill(kBlue)},
      {"emission_button_blue_pressed", fill(kBlueDown)},
      // Sits on the orange bar with a white title: a white edge on clear, pressed a white veil.
      {"common_button_white", outline(kWhite, Color::clear())},
      {"common_button_white_pressed", outline(kWhite, Color::rgb(255, 255, 255, 0.3))},
      {"common_button_gray_line", outline(kLightGrey)},
      {"button_car_plate_area", outline(kLightGrey)},
      {"button_car_plate_area_pressed", outline(kOrange, kOrangeTint)},
      {"disableSelectButton", fill(kLightGrey)},
      {"guide_button", pill(kOrange)},
      {"guide_button_pressed", pill(kOrangeDown)},
      // Label backgrounds and lines.
      {"bg_damage_detail_label", fill(Color::black(0.7))},
      {"bg_damage_detail_label_right", fill(Color::black(0.7))},
      {"bg_green_level", fill(kGreen, 3)},
      {"bg_lottery", fill(kRed, 3)},
      {"bg_orange_label", fill(kOrange, 3)},
      {"bg_gray_label", fill(kGrey, 3)},
      {"line-H", fill(Color::gray(0.86), 0)},
      {"line-V", fill(Color::gray(0.86), 0)},
      {"SeriesViewCover", fill(Color::black(0.4), 0)},
      {"brandPressed", fill(Color::gray(0.9), 4)},
      // The car list's 全部 / 喜欢 tabs: the chosen one white, the other orange.
      {"YouLike_tab01s", fill(kWhite, 4)},
      {"YouLike_tab02s", fill(kWhite, 4)},
      {"YouLike_tab01", fill(kOrange, 4)},
      {"YouLike_tab02", fill(kOrange, 4)},
      // The recommended page's two-tab switch on the orange bar, one picture for each selected tab:
      // a white edge round both, the selected half filled white under its orange title.
      {"YouLike_tab1", art(Art::TabsFirst, kWhite)},
      {"YouLike_tab2", art(Art::TabsSecond, kWhite)},
      // The hall's small-circle dot: a sale bidding now, or one about to start.
      {"hallCircleAction1", ring(kOrange, kOrange)},
      {"hallCircleAction2", ring(kGrey, kGrey)},
      {"licencePlateBlue", art(Art::Plate, kWhite, kBlue)},
      {"licencePlateYellow", art(Art::Plate, kInk, kYellow)},
      // Pictures waiting for their photo.
      {"Bg_V3_UrlPic", art(Art::PhotoPlaceholder)},
      {"CarListImgDefault", art(Art::PhotoPlaceholder)},
      {"imageBrowserPlaceHolder.png", art(Art::PhotoPlaceholder)},
      // Valuation services: a neutral badge of ours, one colour each.
      {"valuation_logo_che300", art(Art::Badge, kOrange)},
      {"valuation_logo_gongpingjia", art(Art::Badge, kBlue)},
      {"valuation_logo_iautos", art(Art::Badge, kGreen)},
      {"valuation_logo_jinzhengu", art(Art::Badge, kRed)},
      {"waitingPrice_1", art(Art::Dots1)},
      {"waitingPrice_2", art(Art::Dots2)},
      {"waitingPrice_3", art(Art::Dots3)},
      // The loading wheels: a wheel that turns between two rings, over a shadow.
      {"kdm_refresh_wheel", art(Art::Wheel)},
      {"kdm_refresh_wheel_big_circle", art(Art::WheelRing, kLightGrey)},
      {"kdm_refresh_wheel_small_circle", art(Art::WheelHub)},
      {"kdm_refresh_wheel_shadow", art(Art::Shadow)},
      {"kdm_wheelPng", art(Art::Wheel)},
      {"kdm_wheel_big_circlePng", art(Art::WheelRing, kLightGrey)},
      {"kdm_wheel_small_circlePng", art(Art::WheelHub)},
      {"kdm_wheel_shadowPng", art(Art::Shadow)},
      // The live auction's rows: status badges, the round bid button and its ring's dot, the price
      // bar (its fill, the eleven frames from orange to green, the ripples) and its marks.
      {"bg_yellow_label", fill(kYellow, 3)},
      {"bg_yellow_clock", glyph(icon::schedule, kYellow)},
      {"bg_green_label", fill(kGreen, 3)},
      // A bought car's order row: the failed deal's badge and the lottery button for each screen.
      {"bg_red_label", fill(kRed, 3)},
      {"iphone5_lottery", fill(kRed, 4)},
      {"iphone5_lottery_pressed", fill(kRed.withAlpha(0.8), 4)},
      {"iphone6_lottery", fill(kRed, 4)},
      {"iphone6_lottery_pressed", fill(kRed.withAlpha(0.8), 4)},
      {"iphone6p_lottery", fill(kRed, 4)},
      {"iphone6p_lottery_pressed", fill(kRed.withAlpha(0.8), 4)},
      {"bg_bid_button", ring(kOrange, kOrange)},
      {"bg_bid_button_pressed", ring(kOrangeDown, kOrangeDown)},
      {"bg_bid_button_gray", ring(kLightGrey, kLightGrey)},
      {"bg_bid_ishigh", ring(kGreen, kGreen)},
      {"bg_bid_ishigh_pressed", ring(kGreenDown, kGreenDown)},
      {"greenpoint", ring(kGreen, kGreen)},
      {"third_car", glyph(icon::directionsCar, kOrange)},
      {"forth_car", glyph(icon::directionsCar, kGreen)},
      {"progress_orange", pill(kOrange)},
      {"progress_green", pill(kGreen)},
      {"progress1", pill(Color::rgb(236, 117, 32))},
      {"progress2", pill(Color::rgb(217, 123, 38))},
      {"progress3", pill(Color::rgb(198, 128, 43))},
      {"progress4", pill(Color::rgb(179, 133, 49))},
      {"progress5", pill(Color::rgb(160, 138, 55))},
      {"progress6", pill(Color::rgb(141, 144, 61))},
      {"progress7", pill(Color::rgb(122, 149, 67))},
      {"progress8", pill(Color::rgb(103, 154, 73))},
      {"progress9", pill(Color::rgb(84, 159, 78))},
      {"progress10", pill(Color::rgb(65, 165, 84))},
      {"progress11", pill(Color::rgb(46, 170, 90))},
      {"progress_ripple", fill(kWhite.withAlpha(0.2), 0)},
      {"progress_reserve_pin", fill(kGrey, 2)},
      {"over_res_price_left", fill(kGreen, 2)},
      {"over_res_price_right", fill(kGreen, 2)},
      {"over_tender_high_price", glyph(icon::emojiEvents, kGreen)},
      // Home's shortcuts: an icon on a pale disc each.
      {"home_icon_choose_car", glyph(icon::directionsCar, kOrange, kOrangeTint)},
      {"home_icon_attention", glyph(icon::star, kOrange, kOrangeTint)},
      {"home_icon_guess_like", glyph(icon::thumbUp, kOrange, kOrangeTint)},
      {"home_icon_auction", glyph(icon::gavel, kOrange, kOrangeTint)},
      {"home_icon_evaluate", glyph(icon::assessment, kOrange, kOrangeTint)},
      {"home_icon_illegal", glyph(icon::policy, kOrange, kOrangeTint)},
      {"home_icon_emission", glyph(icon::eco, kOrange, kOrangeTint)},
      {"home_icon_service", glyph(icon::supportAgent, kOrange, kOrangeTint)},
      {"home_badge_new", pill(kRed)},
      {"home_image_placeholder", art(Art::PhotoPlaceholder)},
      {"illegal_congratulation", glyph(icon::checkCircle, kGreen)},
      {"buttonInNav_pressed", fill(Color::white(0.3))},
      {"orange_button_bg", fill(kOrange)},
      // The photo browser's first-visit guide over its dark veil, one picture per screen size.
      {"cover640x1136", art(Art::PhotoGuide, kWhite)},
      {"cover750x1334", art(Art::PhotoGuide, kWhite)},
      {"cover1242x2208", art(Art::PhotoGuide, kWhite)},
      // The splash and the welcome pages.
      {"LaunchImage", art(Art::Splash)},
      {"guide_background", art(Art::WelcomeGround)},
      {"guide_page1", art(Art::Welcome1)},
      {"guide_page2", art(Art::Welcome2)},
      // The code scanner's frame and moving line, and the recommending page's download code.
      {"QRCodeScanFrame", outline(kOrange, Color::clear(), 2)},
      {"QRCodeScanLine", fill(kOrange, 1)},
      {"recommendQRCode", glyph(icon::qrCodeScanner, kInk)},
      // The customer-manager rows and the change-request form.
      {"customerManager_head", glyph(icon::person, kOrange, kOrangeTint)},
      {"customerManager_arrow", glyph(0xe5ce, kLightGrey)},
      {"apaiseButtonBg_nomal", outline(kOrange)},
      {"apaiseButtonBg_nomal_pressed", outline(kOrange, kOrangeTint)},
      {"common_cannotClick", fill(kPale)},
      // The coupon page's banner: no activity running, and a banner picture still loading.
      {"couponBannerNoActivity", glyph(icon::localOffer, kLightGrey, kPale)},
      {"couponBannerDefaultIcon", art(Art::PhotoPlaceholder)},
  };
  return kEntries;
}

// The index behind has() and draw(). It copies the entries, so the list and the map each own their
// data; since neither changes once built, they can be read from several threads without a lock.
const std::map<std::string, Entry, std::less<>>& table() {
  static const std::map<std::string, Entry, std::less<>> kTable(entries().begin(), entries().end());
  return kTable;
}

// Adds a path and paints nothing; the caller fills or strokes it. The new sub-path stops cairo
// from joining an earlier current point to the start of the arc with a line. The radius is raised
// to zero if negative, which a ring in a tiny box can cause: 0.8 wide with a line of 1 gives 0.4 -
// 0.5 = -0.1.
void circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, std::max(0.0, r), 0, 2 * M_PI);
}

// The largest square that fits, centred in the box, so that round pictures are not stretched. A
// box 100 by 40 at the origin gives 40 by 40 at (30, 0).
Rect square(Rect box) {
  const double s = std::min(box.width(), box.height());
  return Rect::make(box.midX() - s / 2, box.midY() - s / 2, s, s);
}

// One glyph of the icon font, `size` points high, centred on (x, y).
void drawGlyph(cairo_t* cr, char32_t cp, double x, double y, double size, Color ink) {
  // A box that shrinks to nothing during layout ends here, before Pango is asked for a font of no
  // size.
  if (size <= 0) return;
  // Without the font a filled dot in the icon's colour stands in, 70% of the size across: at size
  // 20 its radius is 7. The picture then keeps its place and its colour instead of showing a
  // missing-character box.
  if (!AssetCatalogue::iconFontAvailable()) {
    circle(cr, x, y, size * 0.35);
    setColor(cr, ink);
    cairo_fill(cr);
    return;
  }
  // The layout and the font description both belong to this function and are released at its end.
  // The layout takes its own copy of the description, so the order of the two releases does not
  // matter.
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, AssetCatalogue::iconFontFamily());
  // An absolute size is in device units, so the font resolution does not enlarge it as it would a
  // size in points. Pango counts in fractions of PANGO_SCALE, which is 1024: a size of 24 is
  // passed as 24576.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  std::string text;
  // Pango takes UTF-8, and the length passed with the text counts bytes, not characters; one of
  // these code points takes three bytes.
  utf::append(text, cp);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  PangoRectangle ink_rect, logical;
  // The logical rectangle is used for centring, not the ink. It covers the advance and the line
  // height, so icons of different shapes drawn at one size line up with each other instead of
  // shifting with their outlines.
  pango_layout_get_pixel_extents(layout, &ink_rect, &logical);
  cairo_save(cr);
  // Dividing by 2.0 keeps the half unit: a logical width of 25 moves the start 12.5 to the left,
  // where integer division would give 12.
  cairo_move_to(cr, x - logical.width / 2.0, y - logical.height / 2.0);
  setColor(cr, ink);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  pango_font_description_free(font);
  g_object_unref(layout);
}

// A car seen from the side, `w` wide with its wheels' bottom at `base`: our own simple outline.
void drawCar(cairo_t* cr, double cx, double base, double w, Color body, Color wheels) {
  // Each part is a share of `w`. A car 100 wide has a body 22 high and wheels of radius 10, so the
  // body reaches from 10 to 32 above `base`, and the wheel centres sit on its lower edge.
  const double h = w * 0.22, wheel = w * 0.1;
  const double x0 = cx - w / 2;
  roundedRect(cr, Rect::make(x0, base - wheel - h, w, h), h * 0.3);
  setColor(cr, body);
  cairo_fill(cr);
  // The cabin: a trapezoid over the middle of the body.
  cairo_move_to(cr, x0 + w * 0.22, base - wheel - h + 1);
  // The roof lies 0.8 of a body height above the body, 17.6 for a car 100 wide. The cabin's feet
  // go one unit down into the body, because y grows downwards; the overlap keeps a hairline from
  // showing between the two fills. The colour is still the body's.
  cairo_line_to(cr, x0 + w * 0.34, base - wheel - h - h * 0.8);
  cairo_line_to(cr, x0 + w * 0.68, base - wheel - h - h * 0.8);
  cairo_line_to(cr, x0 + w * 0.82, base - wheel - h + 1);
  cairo_close_path(cr);
  cairo_fill(cr);
  // The two positions add up to 1, so the wheels sit at equal distances from the car's ends.
  for (double at : {0.24, 0.76}) {
    circle(cr, x0 + w * at, base - wheel, wheel);
    // Set again on each pass, since the hub below leaves the body's colour as the source.
    setColor(cr, wheels);
    cairo_fill(cr);
    // A smaller disc in the body's colour, painted over the wheel so that the wheel reads as a
    // tyre around a hub.
    circle(cr, x0 + w * at, base - wheel, wheel * 0.4);
    setColor(cr, body);
    cairo_fill(cr);
  }
}

// A rim, five spokes and a hub in one colour, all measured from the radius of the centred square.
// The same drawing serves both families of loading wheel.
void drawWheel(cairo_t* cr, Rect box, Color ink) {
  const Rect s = square(box);
  const double r = s.width() / 2, x = s.midX(), y = s.midY();
  cairo_set_line_width(cr, std::max(1.0, r * 0.14));
  setColor(cr, ink);
  // A stroke straddles its path, so the rim's radius stops short of the full one: with r = 100 the
  // line is 14 wide and covers 79 to 93, which stays inside the square.
  circle(cr, x, y, r * 0.86);
  cairo_stroke(cr);
  cairo_set_line_width(cr, std::max(1.0, r * 0.08));
  for (int i = 0; i < 5; ++i) {
    // Spokes are a fifth of a turn, 72 degrees, apart. Subtracting a quarter turn points the first
    // straight up, because y grows downwards.
    const double a = i * 2 * M_PI / 5 - M_PI / 2;
    cairo_move_to(cr, x + std::cos(a) * r * 0.22, y + std::sin(a) * r * 0.22);
    // The spoke runs from the hub's edge at 0.22 r to 0.8 r, just past the rim's inner edge at
    // 0.79 r, so that it joins the rim without a gap.
    cairo_line_to(cr, x + std::cos(a) * r * 0.8, y + std::sin(a) * r * 0.8);
  }
  // The loop only gathers the five lines into one path; this single stroke paints them together.
  cairo_stroke(cr);
  circle(cr, x, y, r * 0.22);
  cairo_fill(cr);
}

// Three dots in a row, the first `lit` of them orange and the rest grey. The centres lie at 1/6,
// 3/6 and 5/6 of the width: in a box 60 by 10 that is 10, 30 and 50, with a radius of 5.
void drawDots(cairo_t* cr, Rect box, int lit) {
  // The width's share caps the radius in tall boxes. Dots are then at most a quarter of the width
  // across while their centres are a third apart, so neighbours do not touch.
  const double r = std::min(box.height() / 2, box.width() / 8);
  for (int i = 0; i < 3; ++i) {
    circle(cr, box.minX() + box.width() * (i * 2 + 1) / 6, box.midY(), r);
    setColor(cr, i < lit ? kOrange : kLightGrey);
    cairo_fill(cr);
  }
}

// Fills the box with a vertical blend. The pattern's line runs from the box's top to its bottom in
// the same coordinates as the rectangle, so the colours reach their full values at the edges
// wherever the box lies.
void gradient(cairo_t* cr, Rect box, Color top, Color bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, box.minY(), 0, box.maxY());
  cairo_pattern_add_color_stop_rgba(p, 0, top.red, top.green, top.blue, top.alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.red, bottom.green, bottom.blue, bottom.alpha);
  cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to a pattern set as its source, so this gives up just the
  // one taken at creation.
  cairo_pattern_destroy(p);
}

// Runs between the save and restore in draw(), so a case may leave the colour and the line width
// changed. The switch names each Art value and has no default, which lets the compiler warn when a
// new one is added without a case.
void drawArt(cairo_t* cr, const Entry& e, Rect box) {
  switch (e.art) {
    case Art::None:
      return;
    case Art::Splash: {
      // An orange sky over a road, a car on it and a gavel's head above: an auction of cars.
      gradient(cr, box, Color::rgb(255, 140, 60), kOrange);
      // The road is a band from 62% to 68% of the height. The same y is the car's base, so its
      // wheels rest on the road's upper edge at any box size.
      const double roadY = box.minY() + box.height() * 0.62;
      cairo_rectangle(cr, box.x(), roadY, box.width(), box.height() * 0.06);
      setColor(cr, kWhite.withAlpha(0.35));
      cairo_fill(cr);
      drawCar(cr, box.midX(), roadY, box.width() * 0.62, kWhite, Color::rgb(120, 50, 10));
      // Sized by the box's width but placed by its height, like the car, so the two keep their
      // proportion to each other on taller and shorter screens.
      drawGlyph(cr, icon::gavel, box.midX(), box.minY() + box.height() * 0.3, box.width() * 0.3, kWhite);
      return;
    }
    case Art::WelcomeGround:
      gradient(cr, box, kWhite, kOrangeTint);
      return;
    case Art::Welcome1:
    case Art::Welcome2: {
      // Two pages: the cars to bid on, then the hammer falling.
      gradient(cr, box, kWhite, kOrangeTint);
      // The diameter of the pale disc behind the picture. Taking it from the shorter side keeps
      // the disc round and inside the width of a tall screen.
      const double d = std::min(box.width(), box.height()) * 0.6;
      circle(cr, box.midX(), box.minY() + box.height() * 0.4, d / 2);
      setColor(cr, kOrange.withAlpha(0.12));
      cairo_fill(cr);
      if (e.art == Art::Welcome1) {
        // The base lies 0.2 d below the disc's centre, which centres the car by eye: with d = 100
        // it is 80 wide and about 40 high from wheels to roof, so it spans from 20 below the
        // centre to 20 above.
        drawCar(cr, box.midX(), box.minY() + box.height() * 0.4 + d * 0.2, d * 0.8, kOrange, kInk);
      } else {
        drawGlyph(cr, icon::emojiEvents, box.midX(), box.minY() + box.height() * 0.4, d * 0.6, kOrange);
      }
      return;
    }
    case Art::Wheel:
      return drawWheel(cr, box, e.ink);
    case Art::WheelRing: {
      const Rect s = square(box);
      // With a square 100 wide the line is 4 and the radius 47, so the ring covers 45 to 49 and
      // its outer edge stays just inside the box. The floor of 1 keeps the ring visible at small
      // sizes.
      cairo_set_line_width(cr, std::max(1.0, s.width() * 0.04));
      circle(cr, s.midX(), s.midY(), s.width() * 0.47);
      setColor(cr, e.ink);
      cairo_stroke(cr);
      return;
    }
    case Art::WheelHub: {
      const Rect s = square(box);
      circle(cr, s.midX(), s.midY(), s.width() / 2);
      // A fixed colour: the ink in the entry has no effect on the hub.
      setColor(cr, kOrange);
      cairo_fill(cr);
      return;
    }
    case Art::Shadow: {
      cairo_save(cr);
      cairo_translate(cr, box.midX(), box.midY());
      // Turns the unit circle below into an ellipse as wide as the box and half as high: a box 80
      // by 20 gives radii of 40 and 5. The floors keep the scale from reaching zero, a matrix that
      // cairo cannot invert and that would put the context into an error state.
      cairo_scale(cr, std::max(0.5, box.width() / 2), std::max(0.5, box.height() / 4));
      circle(cr, 0, 0, 1);
      // The path was transformed as it was added, so it keeps its ellipse when the scale is
      // undone. The fill then runs in the ordinary coordinates.
      cairo_restore(cr);
      setColor(cr, Color::black(0.25));
      cairo_fill(cr);
      return;
    }
    case Art::Plate: {
      // The ground covers the whole box in the plate's colour, with corners that follow the
      // shorter side so that a wide plate does not turn into a pill.
      roundedRect(cr, box, std::min(box.width(), box.height()) * 0.12);
      setColor(cr, e.paper);
      cairo_fill(cr);
      // The edge line is 1 wide and centred 1.5 inside the box, so it covers 1 to 2 from the
      // border and leaves a rim of the ground colour outside it, like a real plate's.
      roundedRect(cr, box.inset({1.5, 1.5, 1.5, 1.5}), std::min(box.width(), box.height()) * 0.1);
      setColor(cr, e.ink);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      return;
    }
    case Art::PhotoPlaceholder:
      cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
      setColor(cr, kPale);
      cairo_fill(cr);
      // The width is capped by the height because a car is about half as high as it is wide. In a
      // box 400 by 100 the cap gives 110, a car about 55 high standing at y = 65; half the box's
      // width, 200, would put the roof above the top edge.
      drawCar(cr, box.midX(), box.midY() + box.height() * 0.15, std::min(box.width() * 0.5, box.height() * 1.1),
              kLightGrey, Color::gray(0.88));
      return;
    case Art::Badge: {
      const Rect s = square(box);
      roundedRect(cr, s, s.width() * 0.2);
      // Here `ink` colours the ground and the sign on it is white, the reverse of a glyph entry,
      // where `ink` colours the icon.
      setColor(cr, e.ink);
      cairo_fill(cr);
      drawGlyph(cr, icon::assessment, s.midX(), s.midY(), s.width() * 0.7, kWhite);
      return;
    }
    case Art::TabsFirst:
    case Art::TabsSecond: {
      // Boxes lower than 8 get a smaller radius, half their height, so that the corners of one
      // side do not run into each other.
      const double r = std::min(4.0, box.height() / 2);
      // The chosen half starts at the left edge for the first tab and at the middle for the
      // second. In a box 200 wide at x = 0 that is 0 to 100 or 100 to 200.
      const Rect half = Rect::make(e.art == Art::TabsFirst ? box.minX() : box.midX(), box.minY(), box.width() / 2, box.height());
      cairo_save(cr);
      roundedRect(cr, box, r);
      // The clip rounds the two outer corners of the filled half to match the frame, while the
      // edge in the middle stays straight. The restore below lifts it before the frame is stroked.
      cairo_clip(cr);
      cairo_rectangle(cr, half.x(), half.y(), half.width(), half.height());
      setColor(cr, e.ink);
      cairo_fill(cr);
      cairo_restore(cr);
      roundedRect(cr, box.inset({0.5, 0.5, 0.5, 0.5}), r);
      setColor(cr, e.ink);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      return;
    }
    case Art::PhotoGuide: {
      // How the browser is used: a finger swiping between two arrows pages, and a zoom mark below.
      const double unit = std::min(box.width(), box.height()) / 6;
      // Distances count in sixths of the shorter side. On a screen 600 wide a unit is 100: the
      // arrows are centred 180 from the middle and 120 in size, so they end at 240 of the 300
      // available.
      const double y = box.minY() + box.height() * 0.4;
      drawGlyph(cr, icon::chevronLeft, box.midX() - unit * 1.8, y, unit * 1.2, e.ink);
      drawGlyph(cr, icon::touchApp, box.midX(), y, unit * 1.6, e.ink);
      drawGlyph(cr, icon::chevronRight, box.midX() + unit * 1.8, y, unit * 1.2, e.ink);
      // Placed 1.9 units lower, which clears the finger: that one reaches 0.8 down from the row's
      // centre, and the zoom mark reaches 0.5 up from its own.
      drawGlyph(cr, icon::zoomIn, box.midX(), y + unit * 1.9, unit, e.ink);
      return;
    }
    case Art::Dots1:
      return drawDots(cr, box, 1);
    case Art::Dots2:
      return drawDots(cr, box, 2);
    case Art::Dots3:
      return drawDots(cr, box, 3);
  }
}

}  // namespace

// Asks the same map as draw(), so a name found here is one that draw() accepts.
bool AssetCatalogue::has(const std::string& name) { return table().count(name) > 0; }

// Sorted because the list itself is grouped by page and use. The caller gets its own copy and may
// change it.
std::vector<std::string> AssetCatalogue::names() {
  std::vector<std::string> out;
  for (const auto& [name, entry] : entries()) out.push_back(name);
  std::sort(out.begin(), out.end());
  return out;
}

// Used both to look the font up and to draw with it, so the check and the drawing cannot name
// different families.
const char* AssetCatalogue::iconFontFamily() { return "Material Icons"; }

bool AssetCatalogue::iconFontAvailable() {
  // Worked out on the first call and kept for the life of the process, as matching fonts is slow
  // and drawGlyph() asks for each icon. A font installed later goes unnoticed until a restart.
  static const bool available = [] {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(iconFontFamily()));
    // Fontconfig expects both substitutions before a match: first the rules of the configuration,
    // then defaults for what is still unset. The null means the current configuration.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    FcChar8* family = nullptr;
    // A match alone proves nothing, since fontconfig answers with the nearest font it has when the
    // family is missing. The name of the font it chose has to be compared with the one asked for.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
      // The string belongs to `match`, so it is compared here, before the pattern is destroyed.
      // The comparison is exact, case included.
      found = std::string_view(reinterpret_cast<const char*>(family)) == iconFontFamily();
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
  }();
  return available;
}

// The result tells whether the name is known, not whether anything was painted: a known name with
// an empty box gives true. A caller can therefore take false as a sign to look for the picture
// elsewhere.
bool AssetCatalogue::draw(cairo_t* cr, const std::string& name, Rect box) {
  auto it = table().find(name);
  if (it == table().end()) return false;
  if (box.isEmpty()) return true;
  const Entry& e = it->second;
  // Colours, line widths and clips set from here on end at the restore after the switch. The
  // branches leave by break for that reason; a return from one of them would skip the restore and
  // unbalance the caller's context.
  cairo_save(cr);
  switch (e.look) {
    case Look::Glyph: {
      const Rect s = square(box);
      double size = s.width();
      // With a disc the icon shrinks to 62% of the square: in a box of 50 it is 31 high. Even the
      // corners of a square that size lie 22 from the centre, inside the disc's radius of 25.
      if (e.paper.alpha > 0) {
        circle(cr, s.midX(), s.midY(), s.width() / 2);
        setColor(cr, e.paper);
        cairo_fill(cr);
        size *= 0.62;
      }
      drawGlyph(cr, e.glyph, s.midX(), s.midY(), size, e.ink);
      break;
    }
    case Look::Fill:
      // Half the height is worked out here because the entry does not know its box. Other radii
      // are passed on as they are, and 0 gives square corners for lines and full-width bars.
      roundedRect(cr, box, e.radius < 0 ? box.height() / 2 : e.radius);
      setColor(cr, e.paper);
      cairo_fill(cr);
      break;
    case Look::Outline:
      // Moved in by half the line's width. A stroke is centred on its path, so the edge ends flush
      // with the box instead of spilling over it, and at whole coordinates and a scale of 1 it
      // covers whole pixels and looks crisp.
      roundedRect(cr, box.inset({0.5, 0.5, 0.5, 0.5}), e.radius);
      setColor(cr, e.paper);
      // Keeps the path for the stroke that follows. The fill goes first so that the edge lies on
      // top of it at full width.
      cairo_fill_preserve(cr);
      setColor(cr, e.ink);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
    case Look::Ring: {
      const Rect s = square(box);
      // The line is 8% of the width but at least 1. In a box of 50 it is 4 wide on a radius of 23,
      // so the ring's outer edge falls on the box's at 25.
      const double line = std::max(1.0, s.width() * 0.08);
      circle(cr, s.midX(), s.midY(), s.width() / 2 - line / 2);
      setColor(cr, e.paper);
      cairo_fill_preserve(cr);
      setColor(cr, e.ink);
      cairo_set_line_width(cr, line);
      cairo_stroke(cr);
      break;
    }
    case Look::Art:
      drawArt(cr, e, box);
      break;
  }
  cairo_restore(cr);
  return true;
}

}  // namespace platform
