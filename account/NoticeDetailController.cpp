/*
 * Lays out a white page holding one read-only text view, then styles the notice's text into it
 * once, when the view has loaded, so the text has to be set before then.
 */
#include "account/NoticeDetailController.h"

#include "core/BackButtonHandling.h"
#include "platform/ui/Window.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

void NoticeDetailController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  root->setBackgroundColor(Color::white());
  detailNoticeView_ = platform::makeView<platform::TextView>(Rect::make(12, 12, screen.width() - 24, screen.height() - 24));
  // Both sizes flex, so the 12-point margins survive a resize of the root view.
  detailNoticeView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  detailNoticeView_->setEditable(false);
  root->addSubview(detailNoticeView_);
  setView(root);
}

void NoticeDetailController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  // With no text the view stays as built, empty.
  if (deatilNoticeString_.empty()) return;
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 13;
  detailNoticeView_->setAttributedText(platform::AttributedString(
      deatilNoticeString_, {palette::plainText(), platform::Font::system(16), paragraph}));
}

}  // namespace app
