/*
 * Lays out the feedback form as a table of two fixed rows, topics above and text box with send
 * button below, and submits what was chosen and written. The state lives in the views themselves:
 * a topic counts when its button is selected, and the text counts unless it equals the
 * placeholder. Focus changes drive the layout, as the box shrinks and the table scrolls while
 * typing and both return when editing ends. A tap on send runs the checks, builds one content
 * string and starts the request; after a successful reply the page goes back, at once or when it
 * is next in front.
 */
#include "account/AdivceFeedBackViewController.h"

#include <utility>

#include "core/BackButtonHandling.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "ui/TaviProgressHUD.h"
#include "core/util/FreeText.h"
#include "core/util/Palette.h"

namespace app {

namespace {

// Must hold the caption and three lines of topic buttons: the last line starts at 44 + 2 * 38 =
// 120 and ends at 150, leaving 14 below.
constexpr double kTopicsRowHeight = 164;
// Must hold the box and the send button, which ends at 15 + 239 + 30 + 44 = 328.
constexpr double kInputRowHeight = 405;
constexpr double kInputRestingHeight = 239;
constexpr double kInputTypingHeight = 219;
const platform::Color kGrey246 = palette::pageGrey();
const platform::Color kFeedbackPlaceholderGrey = platform::Color::rgb(153, 153, 153);  // white 0.6

}  // namespace

// Both cells are built once and kept for the life of the page instead of being recycled by the
// table, so ticks and text survive a reload. The page owns the cells; the controls inside are
// owned by the view tree and only remembered weakly.
void AdivceFeedBackViewController::loadView() {
  const auto screen = platform::environment().screen();
  const platform::Rect full{{0, 0}, {screen.width, screen.height}};
  auto view = platform::makeView<platform::View>(full);
  view->setBackgroundColor(kGrey246);
  auto table = platform::makeView<platform::TableView>(full);
  table->setBackgroundColor(kGrey246);
  table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  table->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  view->addSubview(table);
  table_ = table;

  selectCell_ = std::make_shared<platform::TableViewCell>();
  selectCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  selectCell_->contentView()->setBackgroundColor(platform::Color::white());
  auto caption = platform::makeView<platform::Label>(platform::Rect{{15, 10}, {screen.width - 30, 24}});
  caption->setText("请选择您遇到的问题（可多选）");
  caption->setFont(platform::Font::system(14));
  caption->setTextColor(platform::Color::rgb(102, 102, 102));
  selectCell_->contentView()->addSubview(caption);
  // Two columns with margins of 15 and a gap of 15 make up the 45. A screen 320 wide gives buttons
  // of 137.5.
  const double width = (screen.width - 45) / 2;
  for (std::size_t i = 0; i < kTopics.size(); ++i) {
    auto button = platform::Button::make();
    const double x = 15 + static_cast<double>(i % 2) * (width + 15);
    const double y = 44 + static_cast<double>(i / 2) * 38;
    button->setFrame({{x, y}, {width, 30}});
    // Only the visible title is trimmed; content() takes the untrimmed topic, whose trailing space
    // separates it from what follows.
    button->setTitle(platform::trim(kTopics[i]), platform::ControlState::Normal);
    button->setTitleColor(platform::Color::rgb(102, 102, 102), platform::ControlState::Normal);
    button->setTitleColor(platform::Color::rgb(251, 132, 0), platform::ControlState::Selected);
    button->titleLabel()->setFont(platform::Font::system(13));
    button->setImage(platform::Image::named("feedback_check_normal"), platform::ControlState::Normal);
    button->setImage(platform::Image::named("feedback_check_selected"), platform::ControlState::Selected);
    button->layer().setBorderWidth(0.5);
    button->layer().setBorderColor(platform::Color::rgb(217, 217, 217));
    selectCell_->contentView()->addSubview(button);
    topics_[i] = button;
  }

  inputBoxCell_ = std::make_shared<platform::TableViewCell>();
  inputBoxCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  inputBoxCell_->setBackgroundColor(kGrey246);
  inputBoxCell_->contentView()->setBackgroundColor(kGrey246);
  auto box = platform::makeView<platform::View>(platform::Rect{{15, 15}, {screen.width - 30, kInputRestingHeight}});
  box->setBackgroundColor(platform::Color::white());
  box->layer().setBorderWidth(0.5);
  box->layer().setBorderColor(platform::Color::rgb(217, 217, 217));
  box->layer().setCornerRadius(2);
  // Inset by 5 on all sides of the box, hence 10 less in width and height. setInputHeight keeps
  // the same difference.
  auto input = platform::makeView<platform::TextView>(platform::Rect{{5, 5}, {screen.width - 40, kInputRestingHeight - 10}});
  input->setAutoresizingMask(platform::AutoresizingFlexibleHeight);
  input->setFont(platform::Font::system(14));
  box->addSubview(input);
  inputBoxCell_->contentView()->addSubview(box);
  auto send = platform::Button::make();
  // The top edge is 15 + 239 + 30 = 284. The button sits in the cell and not in the box, so it
  // stays put when the box shrinks for typing.
  send->setFrame({{15, 15 + kInputRestingHeight + 30}, {screen.width - 30, 44}});
  send->setTitle("提交", platform::ControlState::Normal);
  const platform::EdgeInsets caps{2, 2, 2, 2};
  send->setBackgroundImage(platform::Image::named("conformButtonOrange").resizableImage(caps), platform::ControlState::Normal);
  send->setBackgroundImage(platform::Image::named("conformButtonOrange").resizableImage(caps), platform::ControlState::Disabled);
  send->setBackgroundImage(platform::Image::named("conformButtonOrange_pressed").resizableImage(caps),
                           platform::ControlState::Highlighted);
  inputBoxCell_->contentView()->addSubview(send);
  input_ = input;
  inputBox_ = box;
  send_ = send;
  setView(view);
}

void AdivceFeedBackViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("意见反馈");
  attachBackButton(*this);
  if (auto input = inputTextView()) {
    // shared_from_this gives a pointer to a base that is not itself a delegate type, so the cast
    // goes across at run time. It needs the page to be owned by a shared_ptr already.
    input->setDelegate(std::dynamic_pointer_cast<platform::TextViewDelegate>(shared_from_this()));
    // The placeholder is ordinary text in the view. The other methods recognise it by comparing,
    // so this exact wording must stay the same everywhere, and a dealer who typed it would count
    // as having written nothing.
    input->setText(kPlaceholder);
    input->setTextColor(kFeedbackPlaceholderGrey);
    input->setUserInteractionEnabled(true);
  }
  for (auto& weak : topics_) {
    auto button = weak.lock();
    if (!button) continue;
    button->addTarget(button.get(), platform::ControlEventTouchUpInside,
                      platform::weakBind(this, [](AdivceFeedBackViewController& page, platform::Control& control) {
                        // All topic buttons share this handler, and the control passed in tells
                        // which one was tapped.
                        if (auto* b = dynamic_cast<platform::Button*>(&control)) page.selectIssueButtonClick(*b);
                      }));
  }
  if (auto send = sendButton()) {
    send->addTarget(send.get(), platform::ControlEventTouchUpInside,
                    platform::weakBind(this, [](AdivceFeedBackViewController& page, platform::Control&) {
                      page.clickCommitButton();
                    }));
  }
  if (auto table = mainTableView()) {
    table->setDataSource(std::dynamic_pointer_cast<platform::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<platform::TableViewDelegate>(shared_from_this()));
    table->reloadData();
  }
}

void AdivceFeedBackViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Reads and clears the flag in one step, so a reply that came while the page was covered leads
  // to one step back and not to another at a later appearance.
  if (std::exchange(leavesWhenInFront_, false)) backButtonPressed();
}

void AdivceFeedBackViewController::leaveOnceInFront() {
  // Checks that the view is loaded before asking for it. A page with no view or no window counts
  // as not in front, and leaving is put off until viewDidAppear.
  auto window = isViewLoaded() ? view()->window() : nullptr;
  if (window && window->isPageInFront(*this)) {
    backButtonPressed();
  } else {
    leavesWhenInFront_ = true;
  }
}

void AdivceFeedBackViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // Ending the edit here leads to textViewDidEndEditing, which puts the box and the scroll
  // position back before the page is seen again.
  if (auto input = inputTextView()) input->resignFirstResponder();
}

int AdivceFeedBackViewController::numberOfRowsInSection(platform::TableView&, int) { return 2; }

std::shared_ptr<platform::TableViewCell> AdivceFeedBackViewController::cellForRowAtIndexPath(platform::TableView&,
                                                                                           platform::IndexPath path) {
  // Row 0 is the topics cell and the other row the input cell. heightForRowAtIndexPath makes the
  // same split, so the two have to change together.
  return path.row == 0 ? selectCell_ : inputBoxCell_;
}

double AdivceFeedBackViewController::heightForRowAtIndexPath(platform::TableView&, platform::IndexPath path) {
  return path.row == 0 ? kTopicsRowHeight : kInputRowHeight;
}

void AdivceFeedBackViewController::scrollViewWillBeginDragging(platform::ScrollView&) {
  if (auto input = inputTextView()) input->resignFirstResponder();
}

// Changes the heights only and leaves position and width alone. The text view stays 10 shorter
// than its box: 239 gives 229, and 219 gives 209.
void AdivceFeedBackViewController::setInputHeight(double height) {
  auto box = inputBoxView();
  if (!box) return;
  auto frame = box->frame();
  frame.size.height = height;
  box->setFrame(frame);
  if (auto input = inputTextView()) {
    auto inner = input->frame();
    inner.size.height = height - 10;
    input->setFrame(inner);
  }
}

void AdivceFeedBackViewController::hidenKeyboard() {
  // Growing the box is animated here. The end of editing then sets the same height again and
  // scrolls the table to the top.
  platform::View::animate(0.25, platform::weakBind(this, [](AdivceFeedBackViewController& page) {
                            page.setInputHeight(kInputRestingHeight);
                          }));
  if (auto input = inputTextView()) input->resignFirstResponder();
}

void AdivceFeedBackViewController::selectIssueButtonClick(platform::Button& button) {
  hidenKeyboard();
  // The selected state is the only record of the choice; testSendButtonIsEnable and content() read
  // it straight from the button.
  button.setSelected(!button.isSelected());
}

bool AdivceFeedBackViewController::showsPlaceholder() const {
  auto input = inputTextView();
  // A missing text view counts as showing the placeholder, so there is then no written text to
  // send.
  return !input || input->text() == kPlaceholder;
}

bool AdivceFeedBackViewController::textViewShouldBeginEditing(platform::TextView&) {
  // The keyboard comes up: the box moves up above it and gets a little shorter.
  platform::View::animate(0.25, platform::weakBind(this, [](AdivceFeedBackViewController& page) {
                            // The box starts at 164 + 15 = 179 in the table, so scrolling by 150
                            // leaves it 29 below the table's top edge.
                            if (auto table = page.mainTableView()) table->setContentOffset({0, 150});
                            page.setInputHeight(kInputTypingHeight);
                          }));
  return true;
}

void AdivceFeedBackViewController::textViewDidBeginEditing(platform::TextView& view) {
  // Only the placeholder is cleared. Text written earlier stays when the dealer taps into the box
  // again.
  if (view.text() == kPlaceholder) {
    view.setText("");
    view.setTextColor(platform::Color::black());
  }
}

void AdivceFeedBackViewController::textViewDidEndEditing(platform::TextView& view) {
  // A box left empty gets the placeholder and its grey back, which keeps showsPlaceholder true for
  // a text that holds nothing.
  if (view.text().empty() || view.text() == kPlaceholder) {
    view.setText(kPlaceholder);
    view.setTextColor(kFeedbackPlaceholderGrey);
  }
  setInputHeight(kInputRestingHeight);
  if (auto table = mainTableView()) table->setContentOffset({0, 0});
}

bool AdivceFeedBackViewController::shouldChangeTextInRange(platform::TextView& view, platform::TextRange,
                                                           const std::string& replacement) {
  // Deletions arrive as an empty replacement and pass before the limit is looked at; otherwise a
  // text of 500 could not be shortened.
  if (replacement.empty()) return true;
  const std::size_t length = platform::utf16Length(view.text());
  if (replacement == "\n") {
    view.resignFirstResponder();
    return length < kTextLimit;
  }
  // Measures the text before the change, not the result. At 499 a paste of 20 still goes in, and
  // clickCommitButton then refuses the 519.
  if (length >= kTextLimit) {
    TaviProgressHUD::showInfoWithStatus(kTooLongText, TaviProgressHUD::MaskType::None);
    return false;
  }
  return true;
}

// One ticked topic is enough, even when the text is blank. Text alone must be more than the
// placeholder and more than blanks.
bool AdivceFeedBackViewController::testSendButtonIsEnable() const {
  for (auto& weak : topics_) {
    if (auto button = weak.lock(); button && button->isSelected()) return true;
  }
  auto input = inputTextView();
  // An empty text (the box being edited) is nothing to send either.
  return input && !showsPlaceholder() && !FreeText::isBlank(input->text());
}

std::string AdivceFeedBackViewController::content() const {
  std::string text;
  for (std::size_t i = 0; i < kTopics.size(); ++i) {
    // Nothing is put between the parts. With the first and third topics ticked and "abc" written,
    // the result is "软件运行卡顿 价格不更新abc".
    if (auto button = topics_[i].lock(); button && button->isSelected()) text += kTopics[i];
  }
  if (auto input = inputTextView(); input && !showsPlaceholder()) text += input->text();
  return text;
}

void AdivceFeedBackViewController::clickCommitButton() {
  // One feedback at a time: a second tap while it is on its way would send it twice.
  if (api_ && api_->isRequesting()) return;
  if (!testSendButtonIsEnable()) {
    TaviProgressHUD::showErrorWithStatus("请选择或填写要反馈的问题", TaviProgressHUD::MaskType::None);
    return;
  }
  // The limit covers the written text alone, not the topics added to it. Exactly 500 units pass
  // and 501 are refused.
  if (auto input = inputTextView(); input && !showsPlaceholder() && platform::utf16Length(input->text()) > kTextLimit) {
    TaviProgressHUD::showInfoWithStatus(kTooLongText, TaviProgressHUD::MaskType::None);
    return;
  }
  if (auto input = inputTextView(); input && !showsPlaceholder() && FreeText::hasHiddenCharacters(input->text(), true)) {
    TaviProgressHUD::showErrorWithStatus("反馈内容含有无法显示的字符，请删除后再提交。", TaviProgressHUD::MaskType::None);
    return;
  }
  auto user = UserManager::sharedInstance().currentUser();
  // The content is put together now, so edits made while the request runs do not change it.
  // Keeping the request in api_ is what lets the check at the top of this method see that one is
  // under way. Without a signed-in user it is sent with no session id.
  api_ = std::make_shared<KDMPostUserFeedBackAPI>(user ? user->sessionId : std::nullopt, content());
  // A reply after the page has gone still shows its overlay; only going back needs the page.
  auto goBack = platform::weakBind(this, [](AdivceFeedBackViewController& page) { page.leaveOnceInFront(); });
  // The block captures only the weak callback, not the page or the request, so it keeps neither
  // alive. A missing response or a result other than 0 shows an error and leaves the page open
  // with its ticks and text for another try.
  api_->setSuccessBlock([goBack](const std::shared_ptr<KDMNetworkResponseBase>& r) {
    if (r && r->result() == 0) {
      TaviProgressHUD::showSuccessWithStatus("提交成功，感谢您的反馈。", TaviProgressHUD::MaskType::None);
      goBack();
      return;
    }
    TaviProgressHUD::showErrorWithStatus("提交失败，请检查您的网络！", TaviProgressHUD::MaskType::None);
  });
  api_->setFailBlock([](const auto&) { TaviProgressHUD::showErrorWithStatus("提交失败", TaviProgressHUD::MaskType::None); });
  api_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

}  // namespace app
