/*
 * Builds the update prompt from a layout registered in code, fills in the release's texts and
 * reports which button was pressed. alertViewWithTitle loads the layout, picks up its named parts
 * and connects the buttons; showWithCompletion stores the completion and lays the view over the
 * key window. Both buttons end in finish, which calls the completion and then fades the view out.
 * The parts are held weakly because the view tree owns them, so each use checks for null first.
 */
#include "core/VersionUpdateTipsAlertView.h"

#include "core/util/Palette.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

constexpr double kContainerWidth = 280;
constexpr double kFadeDuration = 0.2;

std::shared_ptr<platform::Button> makePromptButton(const std::string& title, platform::Rect frame) {
  auto button = platform::Button::make();
  button->setFrame(frame);
  button->setTitle(title, platform::ControlState::Normal);
  button->setTitleColor(palette::orange(), platform::ControlState::Normal);
  button->setBackgroundColor(platform::Color::clear());
  return button;
}

}  // namespace

void VersionUpdateTipsAlertView::registerLayout() {
  // The function given to the registry makes new views each time it runs, so the texts set on one
  // prompt do not reach another.
  platform::LayoutRegistry::registerLayout(kLayoutName, [] {
    platform::LayoutObjects objects;
    auto view = platform::makeView<VersionUpdateTipsAlertView>();
    view->setBackgroundColor(platform::Color::black(0.5));
    // The origin is only a placeholder; layoutSubviews centres the container within the bounds.
    auto container = platform::makeView<platform::View>(platform::Rect{{0, 0}, {kContainerWidth, 200}});
    container->setBackgroundColor(platform::Color::white());
    container->layer().setCornerRadius(6);
    auto title = platform::makeView<platform::Label>(platform::Rect{{15, 15}, {kContainerWidth - 30, 24}});
    title->setFont(platform::Font::boldSystem(17));
    title->setTextAlignment(platform::TextAlignment::Center);
    auto content = platform::makeView<platform::Label>(platform::Rect{{15, 49}, {kContainerWidth - 30, 80}});
    content->setFont(platform::Font::system(14));
    content->setNumberOfLines(0);
    // The two buttons split the bottom 50 points of the 200-point container: exit covers x 0 to
    // 140 and update 140 to 280, both from y 150. A change of the container's height has to move
    // them too.
    auto update = makePromptButton("立即更新", {{kContainerWidth / 2, 150}, {kContainerWidth / 2, 50}});
    // The title stays empty here because alertViewWithTitle chooses it by whether the update is
    // forced.
    auto exit = makePromptButton("", {{0, 150}, {kContainerWidth / 2, 50}});
    exit->setTitleColor(platform::Color::rgb(102, 102, 102), platform::ControlState::Normal);
    container->addSubview(title);
    container->addSubview(content);
    container->addSubview(exit);
    container->addSubview(update);
    view->addSubview(container);
    objects.topLevel.push_back(view);
    // alertViewWithTitle looks the parts up by these names, so the two lists have to change
    // together.
    objects.outlets = {{"containerView", container}, {"titleLabel", title}, {"contentLabel", content},
                       {"updateButton", update}, {"exitButton", exit}};
    return objects;
  });
}

VersionUpdateTipsAlertView::VersionUpdateTipsAlertView() = default;

// Returns null when the layout cannot be loaded or holds no view of this class; callers must test
// for it, as showPrompt does.
std::shared_ptr<VersionUpdateTipsAlertView> VersionUpdateTipsAlertView::alertViewWithTitle(const std::string& title,
                                                                                         const std::string& content,
                                                                                         bool isForceUpdate) {
  if (!platform::LayoutRegistry::hasLayout(kLayoutName)) registerLayout();
  auto objects = platform::LayoutRegistry::load(kLayoutName);
  if (!objects) return nullptr;
  auto view = objects->firstObjectOfClass<VersionUpdateTipsAlertView>();
  if (!view) return nullptr;
  view->containerView_ = objects->outlet("containerView");
  view->titleLabel_ = objects->outlet<platform::Label>("titleLabel");
  view->contentLabel_ = objects->outlet<platform::Label>("contentLabel");
  view->updateButton_ = objects->outlet<platform::Button>("updateButton");
  view->exitButton_ = objects->outlet<platform::Button>("exitButton");
  // Has to follow the outlet lookups, since connect reaches the buttons through them. It also uses
  // shared_from_this, which needs a view already owned by a shared pointer and so could not run in
  // the constructor.
  view->connect();

  if (auto label = view->titleLabel()) label->setText(title);
  if (auto label = view->contentLabel()) {
    platform::AttributedString text(content);
    platform::ParagraphStyle paragraph;
    paragraph.lineSpacing = 2;
    text.addAttributes({.color = std::nullopt, .font = std::nullopt, .paragraph = paragraph}, {0, text.length()});
    label->setAttributedText(text);
  }
  if (auto button = view->exitButton()) {
    button->setTitle(isForceUpdate ? "退出软件" : "下次再说", platform::ControlState::Normal);
  }
  return view;
}

std::shared_ptr<VersionUpdateTipsAlertView> VersionUpdateTipsAlertView::alertViewWithContent(const std::string& content,
                                                                                           bool isForceUpdate) {
  return alertViewWithTitle("发现新版本", content, isForceUpdate);
}

void VersionUpdateTipsAlertView::connect() {
  // The view owns its buttons through the container, so a strong pointer in their handlers would
  // form a cycle and keep the prompt alive for good.
  std::weak_ptr<VersionUpdateTipsAlertView> weak =
      std::static_pointer_cast<VersionUpdateTipsAlertView>(shared_from_this());
  if (auto button = updateButton()) {
    button->addTarget(this, platform::ControlEventTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->clickUpdateButton();
    });
  }
  if (auto button = exitButton()) {
    button->addTarget(this, platform::ControlEventTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->clickExitButton();
    });
  }
  // The pressed colour is set on touch down and taken off by whichever event ends the press:
  // leaving the button, lifting the finger inside or outside it, or a cancel.
  for (auto& button : {updateButton(), exitButton()}) {
    if (!button) continue;
    button->addTarget(this, platform::ControlEventTouchDown, [](platform::Control& c) { buttonTouchDown(c); });
    button->addTarget(this, platform::ControlEventTouchDragExit | platform::ControlEventTouchUpInside |
                                platform::ControlEventTouchUpOutside | platform::ControlEventTouchCancel,
                      [](platform::Control& c) { buttonTouchExit(c); });
  }
}

// Needs a view owned by a shared pointer. Without a key window the view is not attached anywhere,
// so no button can be pressed and the completion is not called.
void VersionUpdateTipsAlertView::showWithCompletion(Completion completion) {
  completion_ = std::move(completion);
  setFrame(platform::screenBounds());
  // An alert of its own kind: back does nothing while it shows, its buttons answer it.
  if (auto window = platform::Window::keyWindow()) {
    window->addSubview(shared_from_this());
    window->markModal(shared_from_this());
  }
  // Set before the animation starts, so the fade runs from 0 to 1.
  setAlpha(0);
  std::weak_ptr<View> weak = shared_from_this();
  platform::View::animate(kFadeDuration, [weak] {
    if (auto self = weak.lock()) self->setAlpha(1);
  });
  // Laid out at once, so the container is already centred when the fade begins instead of sitting
  // at the top left corner.
  setNeedsLayout();
  layoutIfNeeded();
}

void VersionUpdateTipsAlertView::dismiss() {
  // Both blocks hold the view, which keeps it alive until the fade is over and it has left its
  // superview.
  auto self = shared_from_this();
  platform::View::animate(
      kFadeDuration, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

void VersionUpdateTipsAlertView::finish(bool update) {
  auto self = shared_from_this();  // the completion may drop the last other owner
  // The completion runs before the fade, so its effects, such as opening the install link, do not
  // wait for the animation. It is called through a local copy, which stays valid even if
  // completion_ is replaced during the call.
  if (auto completion = completion_) completion(update);
  dismiss();
}

void VersionUpdateTipsAlertView::clickUpdateButton() { finish(true); }
void VersionUpdateTipsAlertView::clickExitButton() { finish(false); }

void VersionUpdateTipsAlertView::buttonTouchDown(platform::Control& button) {
  button.setBackgroundColor(platform::Color::rgb(248, 248, 248));
}

void VersionUpdateTipsAlertView::buttonTouchExit(platform::Control& button) {
  button.setBackgroundColor(platform::Color::clear());
}

// Centres the container without changing its size. In bounds of 375 by 667 the 280 by 200
// container gets the origin ((375 - 280) / 2, (667 - 200) / 2) = (47.5, 233.5).
void VersionUpdateTipsAlertView::layoutSubviews() {
  auto container = containerView();
  if (!container) return;
  auto size = bounds().size;
  auto frame = container->frame();
  frame.origin = {(size.width - frame.size.width) / 2, (size.height - frame.size.height) / 2};
  container->setFrame(frame);
  // The notes wrap to as many lines as they need within the label's own width.
  if (auto content = contentLabel()) content->setPreferredMaxLayoutWidth(content->frame().size.width);
}

}  // namespace app
