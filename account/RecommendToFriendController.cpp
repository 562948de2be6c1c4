/*
 * Builds a one-row table whose single cell holds a picture, a message and a download link.
 * loadView creates the table and the cell together, and viewDidLoad then styles the page and
 * connects the table to this object. The cell is kept in a field and handed out again at each
 * request, so it never passes through the table's reuse queue. The link's text is set while the
 * cell is built, but the message's only when the table asks for the row.
 */
#include "account/RecommendToFriendController.h"

#include "core/BackButtonHandling.h"
#include "core/NavigationBarStyle.h"
#include "core/VersionService.h"
#include "platform/ui/Window.h"

namespace app {

using platform::Color;
using platform::Rect;

void RecommendToFriendController::loadView() {
  const Rect screen = platform::screenBounds();
  auto root = platform::makeView<platform::View>(screen);
  mainTableView_ = platform::makeView<platform::TableView>(Rect::make(0, 0, screen.width(), screen.height()));
  mainTableView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  root->addSubview(mainTableView_);
  setView(root);
  buildQRCell();
}

// The row's picture and the link under it are the page's own resource, not set from outside.
void RecommendToFriendController::buildQRCell() {
  const double width = platform::screenBounds().width();
  qrCell_ = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "QRCell");
  qrCell_->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  qrCell_->setBackgroundColor(Color::white());
  // Centres the 200-point picture: on a 320-point-wide screen x is (320 - 200) / 2 = 60. It ends
  // at y 230, and the message starts at 244.
  qrImageView_ = platform::makeView<platform::ImageView>(Rect::make((width - 200) / 2, 30, 200, 200));
  qrImageView_->setImage(platform::Image::named("recommendQRCode"));
  qrMessageLable_ = platform::makeView<platform::Label>(Rect::make(14, 244, width - 28, 22));
  qrMessageLable_->setFont(platform::Font::system(15));
  qrMessageLable_->setTextColor(Color::rgb(51, 51, 51));
  qrMessageLable_->setTextAlignment(platform::TextAlignment::Center);
  appUrlMessageLable_ = platform::makeView<platform::Label>(Rect::make(14, 272, width - 28, 36));
  appUrlMessageLable_->setFont(platform::Font::system(12));
  appUrlMessageLable_->setTextColor(Color::rgb(153, 153, 153));
  appUrlMessageLable_->setTextAlignment(platform::TextAlignment::Center);
  // Zero lifts the line limit. This, the font and the text must all be set before sizeThatFits
  // below, since the measured height depends on them.
  appUrlMessageLable_->setNumberOfLines(0);
  appUrlMessageLable_->setText("下载地址：" + VersionService::installLink());
  // The link takes as many lines as the screen's width needs, under the message.
  const double linkHeight = appUrlMessageLable_->sizeThatFits({width - 28, 0}).height;
  // At the minimum height of 36 the link ends at y 308, inside the 320-point row.
  appUrlMessageLable_->setFrame(Rect::make(14, 272, width - 28, std::max(36.0, linkHeight)));
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{qrImageView_, qrMessageLable_, appUrlMessageLable_}) {
    qrCell_->contentView()->addSubview(view);
  }
}

void RecommendToFriendController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("推荐给好友");
  attachBackButton(*this);
  extendViewBehindNavBar(*this, false);
  // An empty footer keeps the table from drawing separators under the one row.
  mainTableView_->setTableFooterView(platform::makeView<platform::View>(Rect::make(0, 0, 1, 1)));
  view()->setBackgroundColor(Color::white());
  mainTableView_->setBackgroundColor(Color::white());
  // Each pointer shares ownership with self but points at the interface part of this object.
  // shared_from_this needs the page to be already owned by a shared_ptr.
  auto self = shared_from_this();
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
}

void RecommendToFriendController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Leaves the 14-point margin on both sides that buildQRCell uses: 320 gives 292.
  const double width = platform::screenBounds().width() - 28;
  qrMessageLable_->setPreferredMaxLayoutWidth(width);
  appUrlMessageLable_->setPreferredMaxLayoutWidth(width);
}

void RecommendToFriendController::fillCell() { qrMessageLable_->setText(kRecommendQRMessage); }

int RecommendToFriendController::numberOfSectionsInTableView(platform::TableView& t) {
  (void)t;
  return 1;
}

int RecommendToFriendController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  return 1;
}

double RecommendToFriendController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t, (void)path;
  return kQRRowHeight;
}

std::shared_ptr<platform::TableViewCell> RecommendToFriendController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                          platform::IndexPath path) {
  (void)t, (void)path;
  fillCell();
  // Handing out one stored cell works only while the table has a single row.
  return qrCell_;
}

}  // namespace app
