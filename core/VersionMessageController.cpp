/*
 * Shows version texts in one or two hand-made cells above a footer that holds the update button.
 * Loading the page wires up the table and then asks the version service. An answer sets
 * haveNewVersion_ and the stored texts, and a refresh on the main queue then reloads the rows and
 * resizes the footer. The cells are filled from that flag and the user defaults, so both must be
 * up to date before the refresh runs.
 */
#include "core/VersionMessageController.h"

#include "core/FullScreenTable.h"
#include "core/NavigationBarStyle.h"
#include "core/VersionService.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"
#include "platform/foundation/WeakBind.h"
#include "core/util/Palette.h"

namespace app {

using platform::Color;
using platform::Rect;

namespace {

constexpr double kSideMargin = 20;
constexpr double kTopMargin = 12;
// The version line ends at 12 + 20 = 32, which leaves a gap of 8 above the notes.
constexpr double kNotesTop = 40;
constexpr double kBottomMargin = 12;
const platform::EdgeInsets kSeparatorInsets{0, 12, 0, 12};

// A key that was never stored reads as empty text.
std::string storedText(const char* key) { return platform::UserDefaults::standard().stringForKey(key).value_or(""); }

std::string installedVersion() { return platform::environment().infoValue("CFBundleShortVersionString").value_or(""); }

// On a screen 390 wide this gives 390 - 2 * 20 = 350.
double labelWidth() { return platform::screenBounds().width() - 2 * kSideMargin; }

// A row: the version line above the notes, which wrap to any number of lines.
std::shared_ptr<platform::TableViewCell> makeVersionCell(std::shared_ptr<platform::Label>& versionLabel,
                                                         std::shared_ptr<platform::Label>& notesLabel) {
  // The labels go back through the reference parameters, because the page later fills them
  // directly instead of searching the cell.
  auto cell = std::make_shared<platform::TableViewCell>();
  cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  versionLabel = platform::makeView<platform::Label>(Rect::make(kSideMargin, kTopMargin, labelWidth(), 20));
  versionLabel->setFont(platform::Font::system(15));
  versionLabel->setTextColor(Color::rgb(51, 51, 51));
  // The height stays 0 until fillVersionMessageCellWithType measures the text.
  notesLabel = platform::makeView<platform::Label>(Rect::make(kSideMargin, kNotesTop, labelWidth(), 0));
  notesLabel->setFont(platform::Font::system(13));
  notesLabel->setTextColor(palette::plainText());
  notesLabel->setNumberOfLines(0);
  cell->contentView()->addSubview(versionLabel);
  cell->contentView()->addSubview(notesLabel);
  return cell;
}

}  // namespace

// The five text keys are built from the field names, so "size" is stored under "version_size". A
// field missing from the answer is stored as empty text, which keeps the text of an earlier answer
// from lingering beside the new ones.
void storeVersionQueryAnswer(bool isNewer, const platform::Json& info) {
  auto& defaults = platform::UserDefaults::standard();
  for (const char* key : {"version", "updateInfo", "preVersionInfo", "size", "lastVersion"}) {
    defaults.setString(platform::stringForKey(info, key).value_or(""), std::string("version_") + key);
  }
  defaults.setString(isNewer ? "1" : "0", kVersionHaveNewVersionKey);
  defaults.synchronize();
}

VersionMessageController::VersionMessageController() = default;

// Creates the cells, labels and footer that viewDidLoad and the later refreshes use without null
// checks.
void VersionMessageController::loadView() {
  const Rect screen = platform::screenBounds();
  auto [root, table] = FullScreenTable::make({.pageColor = std::nullopt});
  mainTableView_ = table;

  currentCell_ = makeVersionCell(currentVersionLabel_, currentMessageLabel_);
  latestCell_ = makeVersionCell(latestVersionLabel_, latestMessageLabel_);

  footView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), kUpdateAreaHeight));
  updateView_ = platform::makeView<platform::View>(Rect::make(0, 0, screen.width(), kUpdateAreaHeight));
  // The button occupies 32 to 76 within the area, so clipping is what hides it when the height is
  // set to 0.
  updateView_->setClipsToBounds(true);
  updateButton_ = platform::Button::make();
  updateButton_->setFrame(Rect::make(kSideMargin, 32, labelWidth(), 44));
  updateButton_->setTitle("立即更新", platform::ControlState::Normal);
  updateButton_->setTitleColor(Color::white(), platform::ControlState::Normal);
  updateButton_->setBackgroundColor(navigationBarTintColor());
  updateButton_->layer().setCornerRadius(2);
  updateView_->addSubview(updateButton_);
  footView_->addSubview(updateView_);
  setView(root);
}

void VersionMessageController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  attachBackButton(*this);
  setTitle("版本信息");

  // The outer 2 points of the picture keep their shape while its middle stretches to the button's
  // size.
  const platform::EdgeInsets caps{2, 2, 2, 2};
  updateButton_->setBackgroundImage(platform::Image::named("conformButtonOrange").resizableImage(caps),
                                    platform::ControlState::Normal);
  updateButton_->setBackgroundImage(platform::Image::named("conformButtonOrange_pressed").resizableImage(caps),
                                    platform::ControlState::Highlighted);
  // Bound weakly because the page owns the button; a strong reference held by the button would
  // keep both alive.
  updateButton_->addTarget(
      this, platform::ControlEventTouchUpInside,
      platform::weakBind(this, [](VersionMessageController& self, platform::Control&) { self.clickUpdataVersion(); }));

  mainTableView_->setSeparatorColor(Color::rgb(222, 222, 222));
  mainTableView_->setTableFooterView(footView_);
  setTableSepatorEdgeInset();
  // The pointers below share the page's ownership count but point at its data source and delegate
  // bases. This needs the page to be owned by a shared_ptr already.
  auto self = shared_from_this();
  mainTableView_->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self, this));
  mainTableView_->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self, this));
  // Comes last, since the refresh it leads to works on the table and footer set up above.
  getNewVersionMessageRequest();
}

void VersionMessageController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The same width as labelWidth(), with 40 being the two side margins of 20.
  const double width = platform::screenBounds().width() - 40;
  for (const auto& label : {currentVersionLabel_, currentMessageLabel_, latestVersionLabel_, latestMessageLabel_}) {
    label->setPreferredMaxLayoutWidth(width);
  }
}

// The two cells are made by hand and kept for the page's life, so setting their insets once is
// enough.
void VersionMessageController::setTableSepatorEdgeInset() {
  mainTableView_->setSeparatorInset(kSeparatorInsets);
  mainTableView_->setLayoutMargins(kSeparatorInsets);
  for (const auto& cell : {currentCell_, latestCell_}) {
    cell->setSeparatorInset(kSeparatorInsets);
    cell->setLayoutMargins(kSeparatorInsets);
  }
}

// Both callbacks end in the same refresh, which is queued on the main queue because it changes
// views. The second callback only refreshes: the flag and the stored texts stay as they were.
void VersionMessageController::getNewVersionMessageRequest() {
  auto refresh = [updateUI = platform::weakBind(this, [](VersionMessageController& self) { self.updataConfigUI(); })] {
    platform::mainQueue().async(updateUI);
  };
  VersionService::sharedInstance().ishasNewVersionwhenSuccess(
      platform::weakBind(this,
                         [refresh](VersionMessageController& self, bool isNewer, const platform::Json& info) {
                           // The flag and the texts are set before the refresh, which reads both.
                           self.haveNewVersion_ = isNewer;
                           storeVersionQueryAnswer(isNewer, info);
                           refresh();
                         }),
      refresh);
}

// The flag drives both parts: the reload asks for one or two rows, and the footer gets a height of
// 109 or 0.
void VersionMessageController::updataConfigUI() {
  view()->setBackgroundColor(Color::white());
  mainTableView_->setBackgroundColor(Color::white());
  mainTableView_->setBackgroundView(nullptr);
  mainTableView_->reloadData();
  setUpdateAreaHeight(haveNewVersion_ ? kUpdateAreaHeight : 0);
}

// Both frames change together: the inner view clips the button, while the outer one is the footer
// whose height the table uses.
void VersionMessageController::setUpdateAreaHeight(double height) {
  auto area = updateView_->frame();
  updateView_->setFrame(Rect::make(area.x(), area.y(), area.width(), height));
  auto foot = footView_->frame();
  footView_->setFrame(Rect::make(foot.x(), foot.y(), foot.width(), height));
  mainTableView_->setTableFooterView(footView_);  // the table lays the footer out again
}

void VersionMessageController::clickUpdataVersion() { updataApp(); }

void VersionMessageController::updataApp() { platform::environment().openURL(VersionService::installLink()); }

// Writes one cell's texts and resizes its notes label to fit. It may run several times for the
// same row, since the height and the cell callbacks both call it.
void VersionMessageController::fillVersionMessageCellWithType(int type) {
  std::string versionLine;
  std::string notes;
  if (type == 0) {
    versionLine = platform::format(haveNewVersion_ ? "您的当前版本是%@" : "您当前已是最新版本%@", installedVersion());
    // When a newer release exists, updateInfo describes that release, so the installed version's
    // notes come from preVersionInfo. Otherwise updateInfo belongs to the installed version.
    notes = storedText(haveNewVersion_ ? kVersionPreVersionInfoKey : kVersionUpdateInfoKey);
  } else {
    versionLine = platform::format("最新版本是%@", storedText(kVersionVersionKey));
    notes = storedText(kVersionUpdateInfoKey);
  }
  auto& versionLabel = type == 0 ? currentVersionLabel_ : latestVersionLabel_;
  auto& notesLabel = type == 0 ? currentMessageLabel_ : latestMessageLabel_;
  versionLabel->setText(versionLine);
  platform::AttributedString attributed(platform::format("更新内容：\n%@", notes));
  platform::ParagraphStyle paragraph;
  paragraph.lineSpacing = 10;
  // The range covers the whole text, so the heading and the notes get the same line spacing.
  attributed.addAttributes({.paragraph = paragraph}, {0, attributed.length()});
  notesLabel->setAttributedText(attributed);
  const auto fits = notesLabel->sizeThatFits({labelWidth(), 0});
  // Only the measured height is used; the width stays at the full label width even for short
  // notes.
  notesLabel->setFrame(Rect::make(kSideMargin, kNotesTop, labelWidth(), fits.height));
}

// The cell must be filled first, because the height comes from the notes label's new frame. Notes
// 60 high give 40 + 60 + 12 + 1 = 113.
double VersionMessageController::getCellHeight(int type) {
  fillVersionMessageCellWithType(type);
  auto& cell = type == 0 ? currentCell_ : latestCell_;
  cell->layoutIfNeeded();
  const auto& notesLabel = type == 0 ? currentMessageLabel_ : latestMessageLabel_;
  return notesLabel->frame().maxY() + kBottomMargin + 1;
}

int VersionMessageController::numberOfRowsInSection(platform::TableView& t, int section) {
  (void)t, (void)section;
  // The row for the latest version exists only while a newer release is known.
  return haveNewVersion_ ? 2 : 1;
}

std::shared_ptr<platform::TableViewCell> VersionMessageController::cellForRowAtIndexPath(platform::TableView& t,
                                                                                         platform::IndexPath path) {
  (void)t;
  const int type = path.row == 0 ? 0 : 1;
  // Filled again on each request, so the kept cell shows the current flag and stored texts.
  fillVersionMessageCellWithType(type);
  return type == 0 ? currentCell_ : latestCell_;
}

double VersionMessageController::heightForRowAtIndexPath(platform::TableView& t, platform::IndexPath path) {
  (void)t;
  // Uses the same row-to-type mapping as cellForRowAtIndexPath, so the height belongs to the cell
  // that is shown.
  return getCellHeight(path.row == 0 ? 0 : 1);
}

}  // namespace app
