// Every control's line names what a person sees on it, by the one rule of the console: a button
// laid over a picture, a photo without a name, a tappable banner of pictures, an unticked box
// beside its text, a veil over the whole window, a toast that leaves the page free; never a bare `(button)`, `(image )` or a class
// name. A list prints a section's header above its rows, as drawn.
#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/platform/shell/ShellWindowTest.h"

namespace app::test {
using namespace ::platform;
namespace {

class ShellNamesTest : public ShellWindowTest<ViewController> {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    auto page = std::make_shared<ViewController>();
    page->setTitle("名字");
    show(page);
  }
  std::string screen() {
    std::istringstream in;
    std::ostringstream out;
    return Shell(window_, in, out).screen();
  }
  // A line that does not name its control: a bare button, an empty picture name, the console's
  // last resort or a class name.
  static bool unnamed(const std::string& line) {
    static const std::regex bad(R"(\] \((button|image |blank area|[A-Z][A-Za-z]+)\)( disabled| selected)*$)");
    return std::regex_search(line, bad);
  }
  static std::shared_ptr<TapGestureRecognizer> tapper() {
    auto tap = std::make_shared<TapGestureRecognizer>();
    tap->addTarget(nullptr, [](GestureRecognizer&) {});
    return tap;
  }
};

// Pixels with no name, as a downloaded photo has.
Image photo() { return Image::solid(Color::rgb(90, 120, 200), {64, 48}); }

TEST_F(ShellNamesTest, EveryControlIsNamedByWhatAPersonSees) {
  struct Case {
    const char* name;
    std::function<void(View& page)> build;  // puts the control at 20,100 (40 x 40) on the page
    const char* line;                        // what its line reads after the handle
  };
  const Rect at = Rect::make(20, 100, 40, 40);
  const Case cases[] = {
      {"a reload button inside the failure picture",
       [&](View& page) {
         auto picture = makeView<ImageView>(std::optional<Image>(Image::named("noWifiIcon")));
         picture->setFrame(at);
         picture->setUserInteractionEnabled(true);
         picture->addSubview(makeView<Button>(Rect::make(0, 0, 40, 40)));
         page.addSubview(picture);
       },
       "(image noWifiIcon)"},
      {"a button laid over a picture beside it",
       [&](View& page) {
         page.addSubview(makeView<ImageView>(std::optional<Image>(Image::named("LaunchImage"))));
         page.subviews().back()->setFrame(page.bounds());
         page.addSubview(makeView<Button>(page.bounds()));
       },
       "(image LaunchImage)"},
      {"a banner's button over a downloaded picture",
       [&](View& page) {
         auto picture = makeView<ImageView>(std::optional<Image>(photo()));
         picture->setFrame(at);
         picture->setUserInteractionEnabled(true);
         picture->addSubview(makeView<Button>(Rect::make(0, 0, 40, 40)));
         page.addSubview(picture);
       },
       "(picture)"},
      {"a photo that answers a tap",
       [&](View& page) {
         auto picture = makeView<ImageView>(std::optional<Image>(photo()));
         picture->setFrame(at);
         picture->setUserInteractionEnabled(true);
         picture->addGestureRecognizer(tapper());
         page.addSubview(picture);
       },
       "(picture)"},
      {"an unticked agreement box",
       [&](View& page) {
         auto box = makeView<Button>(Rect::make(15, 123, 18, 18));
         box->setTitle("✓", ControlState::Selected);
         page.addSubview(box);
         auto text = makeView<Label>(Rect::make(40, 120, 260, 24));
         text->setText("我已阅读并同意协议");
         page.addSubview(text);
       },
       "(☐ beside 我已阅读并同意协议)"},
      {"a control with a picture inside",
       [&](View& page) {
         auto banner = makeView<Control>(at);
         auto picture = makeView<ImageView>(std::optional<Image>(Image::named("homeBanner")));
         picture->setFrame(Rect::make(0, 0, 40, 40));
         banner->addSubview(picture);
         page.addSubview(banner);
       },
       "(image homeBanner)"},
      {"a veil over the whole window",
       [&](View& page) {
         (void)page;
         window_->addSubview(makeView<Control>(window_->bounds()));
       },
       "(veil over the window)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto holder = makeView<View>(page_->view()->bounds());
    page_->view()->addSubview(holder);
    const auto overWindow = window_->subviews().size();
    c.build(*holder);
    const std::string shown = screen();
    EXPECT_NE(shown.find(std::string("] ") + c.line), std::string::npos) << shown;
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);) EXPECT_FALSE(unnamed(line)) << line;
    holder->removeFromSuperview();
    while (window_->subviews().size() > overWindow) window_->subviews().back()->removeFromSuperview();
  }
  // A toast whose layer leaves the page free prints its text over the page, with no handle.
  auto toast = makeView<Control>(window_->bounds());
  toast->setUserInteractionEnabled(false);
  auto text = makeView<Label>(Rect::make(60, 260, 200, 40));
  text->setText("投标返回异常");
  toast->addSubview(text);
  window_->addSubview(toast);
  const std::string shown = screen();
  EXPECT_NE(shown.find("~~ over the page ~~\n  投标返回异常\n"), std::string::npos) << shown;
}

// A grouped report: each section's header comes above its rows in the print, as drawn, however
// the list added its views.
class Report : public TableViewDataSource, public TableViewDelegate {
 public:
  int numberOfSectionsInTableView(TableView&) override { return 2; }
  int numberOfRowsInSection(TableView&, int) override { return 2; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath path) override {
    auto cell = t.dequeueReusableCellWithIdentifier("item", path);
    cell->textLabel()->setText("item " + std::to_string(path.section) + "." + std::to_string(path.row));
    return cell;
  }
  std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) override {
    auto header = makeView<View>(Rect::make(0, 0, 320, 30));
    auto text = makeView<Label>(Rect::make(10, 0, 300, 30));
    text->setText(section == 0 ? "外观检测" : "内饰检测");
    header->addSubview(text);
    return header;
  }
  double heightForHeaderInSection(TableView&, int) override { return 30; }
};

TEST_F(ShellNamesTest, ASectionHeaderPrintsAboveItsRows) {
  auto report = std::make_shared<Report>();
  auto table = makeView<TableView>(Rect::make(0, 64, 320, 504), TableViewStyle::Grouped);
  table->registerClass<TableViewCell>("item");
  table->setDataSource(report);
  table->setDelegate(report);
  page_->view()->addSubview(table);
  const std::string shown = screen();
  std::vector<std::size_t> at;
  for (const char* text : {"外观检测", "item 0.0", "item 0.1", "内饰检测", "item 1.0", "item 1.1"}) {
    at.push_back(shown.find(text));
    EXPECT_NE(at.back(), std::string::npos) << text << "\n" << shown;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << shown;
}

}  // namespace
}  // namespace app::test
