/*
 * Puts a reason box, a counter and a submit button into the single cell of a one-row table, and
 * hands the finished reason to the callback set by whoever opened the page. loadView makes the
 * views and viewDidLoad then wires them, so the second relies on the first having run. Edits are
 * held to the length limit by the text view's delegate methods, and showLengthOf brings the
 * counter and the button's look in line with the text. On submit the text is read and checked
 * afresh, the callback runs, and the page pops itself.
 */
#include "account/ApplyToChangeManager.h"

#include "account/CustomerManagerPageLook.h"
#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/util/FreeText.h"
#include "core/util/Palette.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "ui/TaviProgressHUD.h"

namespace app {

using platform::Color;
using platform::ControlState;
using platform::Rect;

namespace {
// Must hold everything loadView places in the cell: the button ends at 220 + 44 = 264, which
// leaves 36 below it.
constexpr double kChangeFormRowHeight = 300;
const Color kChangeFormGrey = Color::rgb(217, 217, 217);

// Both numbers become signed before the subtraction, so a length above the limit would give a
// negative count instead of wrapping to a huge one. A length of 23 gives 140 - 23 = 117.
std::string leftText(std::size_t length) {
  const auto left = static_cast<long>(ApplyToChangeManager::kMostReason) - static_cast<long>(length);
  return "还可以输入" + std::to_string(left) + "字";
}
}  // namespace

void ApplyToChangeManager::loadView() {
  const Rect screen = platform::screenBounds();
  tableView_ = installGreyTablePage(*this);
  tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);

  // The page keeps this one cell and returns it for each request, so a table reload does not lose
  // the text typed into it.
  cell_ = std::make_shared<platform::TableViewCell>();
  cell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  cell_->setBackgroundColor(palette::pageGrey());
  cell_->contentView()->setBackgroundColor(palette::pageGrey());
  const double width = screen.width() - 30;
  textView_ = platform::makeView<platform::TextView>(Rect::make(15, 15, width, 160));
  textView_->setFont(platform::Font::system(14));
  textView_->setBackgroundColor(Color::white());
  // Lies over the text view's first line as its placeholder, 5 to the right of and 7 below the
  // box's corner.
  reminder_ = platform::makeView<platform::Label>(Rect::make(20, 22, width - 10, 20));
  reminder_->setFont(platform::Font::system(14));
  reminder_->setTextColor(Color::rgb(170, 170, 170));
  reminder_->setText(kPlaceholder);
  remaining_ = platform::makeView<platform::Label>(Rect::make(15, 182, width, 18));
  remaining_->setFont(platform::Font::system(12));
  remaining_->setTextColor(Color::rgb(153, 153, 153));
  remaining_->setTextAlignment(platform::TextAlignment::Right);
  remaining_->setText(leftText(0));
  button_ = platform::Button::make();
  button_->setFrame(Rect::make(15, 220, width, 44));
  button_->setTitle(std::string("提交申请"), ControlState::Normal);
  button_->titleLabel()->setFont(platform::Font::system(17));
  button_->addTarget(this, platform::ControlEventTouchUpInside, [this](platform::Control&) { applyForChangingManager(); });
  // The order matters: the placeholder is added after the text view, so it is drawn on top of it.
  // The list's type is spelled out because the four pointers have different types and none could
  // be deduced.
  for (const std::shared_ptr<platform::View>& view :
       std::initializer_list<std::shared_ptr<platform::View>>{textView_, reminder_, remaining_, button_}) {
    cell_->contentView()->addSubview(view);
  }
}

void ApplyToChangeManager::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("申请换人");
  extendViewBehindNavBar(*this, false);
  attachBackButton(*this);
  textView_->layer().setBorderColor(kChangeFormGrey);
  textView_->layer().setBorderWidth(0.5);
  textView_->layer().setCornerRadius(2);
  // The delegate pointers share ownership with the page but point at its interface parts.
  // shared_from_this needs a page already owned by a shared_ptr, so this cannot move into a
  // constructor.
  auto self = std::static_pointer_cast<ApplyToChangeManager>(shared_from_this());
  textView_->setDelegate(std::shared_ptr<platform::TextViewDelegate>(self, this));
  tableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  tableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  // Gives the button its first colours and pictures, which loadView leaves unset.
  showLengthOf("");
  tableView_->reloadData();
}

// The counter counts blanks although the button ignores them: five spaces leave 135 to type, yet
// the button stays grey.
void ApplyToChangeManager::showLengthOf(const std::string& text) {
  const std::size_t length = platform::utf16Length(text);
  // Blanks say nothing: a reason of blanks only is as short as an empty one.
  active_ = length >= kLeastReason && !FreeText::isBlank(text);
  const platform::EdgeInsets caps{2, 2, 2, 2};
  const Color titleColor = active_ ? palette::orange() : Color::rgb(200, 200, 200);
  const auto normal = platform::Image::named(active_ ? "conformButtonOrange" : "common_cannotClick").resizableImage(caps);
  // The grey state uses one picture for both control states, so pressing an inactive button shows
  // no change.
  const auto pressed =
      platform::Image::named(active_ ? "conformButtonOrange_pressed" : "common_cannotClick").resizableImage(caps);
  button_->setTitleColor(titleColor, ControlState::Normal);
  button_->setTitleColor(titleColor, ControlState::Highlighted);
  button_->setBackgroundImage(normal, ControlState::Normal);
  button_->setBackgroundImage(pressed, ControlState::Highlighted);
  remaining_->setText(leftText(length));
}

void ApplyToChangeManager::applyForChangingManager() {
  const std::string reason = textView_->text();
  // The grey look does not disable the button, so a tap still arrives here and the test is made
  // again; a reason that is too short or blank is dropped silently.
  if (platform::utf16Length(reason) < kLeastReason || FreeText::isBlank(reason)) return;
  if (FreeText::hasHiddenCharacters(reason, true)) {
    TaviProgressHUD::showErrorWithStatus("申请理由含有无法显示的字符，请删除后再提交。", TaviProgressHUD::MaskType::None);
    return;
  }
  // The callback runs before the pop, while this page is still in place, and gets back the index
  // set by the opener, or -1 if none was set.
  if (changeManagerReason_) changeManagerReason_(reason, index_);
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ApplyToChangeManager::endEditing() { textView_->resignFirstResponder(); }

int ApplyToChangeManager::numberOfRowsInSection(platform::TableView&, int) { return 1; }

std::shared_ptr<platform::TableViewCell> ApplyToChangeManager::cellForRowAtIndexPath(platform::TableView&,
                                                                                    platform::IndexPath) {
  return cell_;
}

double ApplyToChangeManager::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) {
  return kChangeFormRowHeight;
}

void ApplyToChangeManager::didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath) { endEditing(); }
void ApplyToChangeManager::scrollViewDidScroll(platform::ScrollView&) { endEditing(); }
void ApplyToChangeManager::touchesBegan(const platform::Touch&) { endEditing(); }

void ApplyToChangeManager::textViewDidBeginEditing(platform::TextView&) { reminder_->setHidden(true); }

// The placeholder returns only for a truly empty text; one made of spaces keeps it hidden.
void ApplyToChangeManager::textViewDidEndEditing(platform::TextView& v) {
  if (v.text().empty()) reminder_->setHidden(false);
}

// The added text goes to the end whatever the cursor's place. A text that would pass the limit
// is cut to it, never inside a character that takes two units.
bool ApplyToChangeManager::shouldChangeTextInRange(platform::TextView& v, platform::TextRange,
                                                   const std::string& replacement) {
  // A deletion arrives with an empty replacement, so it passes even at 140 units. With 138 units
  // present and 5 added, the joined 143 are cut to 140 and only the first 2 new units stay. The
  // text is then already set, so false keeps the view from inserting it again.
  const std::string joined = v.text() + replacement;
  if (platform::utf16Length(joined) <= kMostReason) return true;
  v.setText(platform::utf16Prefix(joined, kMostReason));
  showLengthOf(v.text());
  return false;
}

void ApplyToChangeManager::textViewDidChange(platform::TextView& v) {
  // Checks what the view really holds after the change, so the counter cannot fall below 0.
  if (platform::utf16Length(v.text()) > kMostReason) v.setText(platform::utf16Prefix(v.text(), kMostReason));
  showLengthOf(v.text());
}

}  // namespace app
