// The console acts as a finger would: a row handle touches the row that was shown, nothing in the
// pages takes a touch under an alert, `home` closes every page over the first one in one command
// (pages still arriving among them), and no text shown can turn the terminal's writing direction.
#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/shell/PictureLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "tests/platform/shell/ShellWindowTest.h"

namespace app::test {
using namespace ::platform;
namespace {

// A list of cars by publish id; a tapped row records its car.
class CarListPage : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit CarListPage(std::vector<std::string> cars, TableViewStyle style = TableViewStyle::Plain)
      : cars(std::move(cars)), style_(style) {}
  void viewDidLoad() override {
    setTitle("出价的车");
    // Below the bar, whether the page's view extends beneath it or not.
    const Rect b = view()->bounds();
    table = makeView<TableView>(Rect::make(0, 64, b.width(), b.height() - 64), style_);
    table->registerClass<TableViewCell>("car");
    view()->addSubview(table);
    table->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(shared_from_this()));
  }
  int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(cars.size()); }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath path) override {
    auto cell = t.dequeueReusableCellWithIdentifier("car", path);
    cell->textLabel()->setText("car " + cars[static_cast<std::size_t>(path.row)]);
    return cell;
  }
  void didSelectRowAtIndexPath(TableView& t, IndexPath path) override {
    opened.push_back(cars[static_cast<std::size_t>(path.row)]);
    t.deselectRowAtIndexPath(path, false);
  }
  std::vector<std::string> cars;
  std::vector<std::string> opened;
  std::shared_ptr<TableView> table;

 private:
  TableViewStyle style_;
};

class ShellFingerTest : public ShellWindowTest<CarListPage> {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    show(std::make_shared<CarListPage>(std::vector<std::string>{"31001", "31012", "31020"}));
  }
  // Runs the console over `input` with a command `do` of the test's own (it runs `act` on the
  // main queue and prints nothing), and returns what the console printed.
  std::string drive(const std::string& input, std::function<void()> act = {}, Seconds settle = 0.05) {
    std::istringstream in(input);
    std::ostringstream out;
    Shell shell(window_, in, out);
    shell.setSettleTime(settle);
    shell.addCommand("do", "do", [act](const std::string&) {
      if (act) act();
      return std::string();
    });
    EXPECT_TRUE(shell.run());
    return out.str();
  }
  static int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

// A handle stands for the row it showed. The list reloads between the print and the tap: with
// other cars in the rows the tap is refused, the console says so and shows the rows again; the
// next tap opens what that screen shows. A reload that leaves the rows as they were, or a row's
// own text changing in place, keeps the handle good. Over a plain list, a grouped one and one on
// a presented page.
TEST_F(ShellFingerTest, ARowHandleTapsTheRowThatWasShownOrSaysTheRowsChanged) {
  struct Case {
    const char* name;
    TableViewStyle style;
    bool presented;
  };
  for (const Case& c : {Case{"plain", TableViewStyle::Plain, false}, Case{"grouped", TableViewStyle::Grouped, false},
                        Case{"presented", TableViewStyle::Plain, true}}) {
    SCOPED_TRACE(c.name);
    auto list = std::make_shared<CarListPage>(std::vector<std::string>{"31001", "31012", "31020"}, c.style);
    if (c.presented) {
      window_->rootViewController()->presentViewController(NavigationController::make(list), false);
    } else {
      std::static_pointer_cast<NavigationController>(window_->rootViewController())->pushViewController(list, false);
    }
    // Coming back to the list: it reloads with the newest bid first.
    std::string out = drive("do\ntap r1\ntap r1\nquit\n", [list] {
      list->cars = {"31012", "31001", "31020"};
      list->table->reloadData();
    });
    EXPECT_NE(out.find("the rows changed since the screen was printed (r1 was: car 31001)"), std::string::npos) << out;
    EXPECT_EQ(list->opened, (std::vector<std::string>{"31012"})) << out;

    // The same rows again after a reload, and a row whose own text changes in place.
    list->opened.clear();
    out = drive("do\ntap r2\ndo\ntap r3\nquit\n", [list] {
      if (list->opened.empty()) {
        list->table->reloadData();
      } else {
        list->table->cellForRowAtIndexPath(IndexPath::forRow(2, 0))->textLabel()->setText("car 31020 (0:59)");
      }
    });
    EXPECT_EQ(out.find("the rows changed"), std::string::npos) << out;
    EXPECT_EQ(list->opened, (std::vector<std::string>{"31001", "31020"})) << out;

    if (c.presented) {
      window_->rootViewController()->dismissViewControllerAnimated(false);
    } else {
      std::static_pointer_cast<NavigationController>(window_->rootViewController())->popToRootViewControllerAnimated(false);
    }
  }
}

// A chooser of two columns: provinces over the whole width, and once one is picked its cities in a
// list that covers the provinces from x 135 on (as the city and brand choosers lay them out).
class TwoColumnPage : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  void viewDidLoad() override {
    setTitle("查询城市");
    const Rect b = view()->bounds();
    provinces = makeView<TableView>(Rect::make(0, 64, b.width(), b.height() - 64), TableViewStyle::Plain);
    cities = makeView<TableView>(Rect::make(135, 64, b.width() - 135, b.height() - 64), TableViewStyle::Plain);
    cities->setBackgroundColor(Color::white());
    cities->setHidden(true);
    for (auto& t : {provinces, cities}) {
      t->registerClass<TableViewCell>("row");
      view()->addSubview(t);
      t->setDataSource(std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this()));
      t->setDelegate(std::dynamic_pointer_cast<TableViewDelegate>(shared_from_this()));
    }
    auto edit = Button::make();
    edit->setFrame(Rect::make(0, 0, 55, 30));
    edit->setTitle("编辑", ControlState::Normal);
    edit->setHidden(true);  // nothing to edit yet
    navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(edit));
  }
  const std::vector<std::string>& rows(const TableView& t) const { return &t == provinces.get() ? provinceNames : cityNames; }
  int numberOfRowsInSection(TableView& t, int) override { return static_cast<int>(rows(t).size()); }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath path) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row", path);
    cell->textLabel()->setText(rows(t)[static_cast<std::size_t>(path.row)]);
    return cell;
  }
  void didSelectRowAtIndexPath(TableView& t, IndexPath path) override {
    const std::string name = rows(t)[static_cast<std::size_t>(path.row)];
    picked.push_back(name);
    if (&t == provinces.get()) {
      cityNames = name == "广东" ? std::vector<std::string>{"广州", "深圳"} : std::vector<std::string>{name};
      cities->setHidden(false);
      cities->reloadData();
    }
  }
  std::vector<std::string> provinceNames{"北京", "广东", "上海"};
  std::vector<std::string> cityNames;
  std::vector<std::string> picked;
  std::shared_ptr<TableView> provinces, cities;
};

// A row partly covered by a list in front is tapped where it shows, never on the row in front:
// 广东, then 北京 beside 广东's cities picks 北京. A row covered whole by the time of the tap is
// refused with a message. What a finger cannot reach gets no handle: a list behind a view that
// covers it, a bar button the page hid.
TEST_F(ShellFingerTest, ARowIsTappedWhereItShowsAndWhatCannotBeReachedHasNoHandle) {
  auto chooser = std::make_shared<TwoColumnPage>();
  std::static_pointer_cast<NavigationController>(window_->rootViewController())->pushViewController(chooser, false);
  // r1 北京, r2 广东, r3 上海; after 广东 its cities are r4 广州 and r5 深圳, level with 北京 and 广东.
  std::string out = drive("tap r2\ntap r1\nquit\n");
  EXPECT_EQ(chooser->picked, (std::vector<std::string>{"广东", "北京"})) << out;
  EXPECT_EQ(out.find("编辑"), std::string::npos) << "a hidden bar button is printed:\n" << out;
  EXPECT_NE(out.find("[r4] 广州"), std::string::npos) << out;

  // Covered whole after the screen was printed: refused.
  auto cover = makeView<View>(window_->bounds());
  cover->setBackgroundColor(Color::white());
  chooser->picked.clear();
  out = drive("do\ntap r1\nquit\n", [&] { chooser->view()->addSubview(cover); });
  EXPECT_NE(out.find("r1 cannot be touched: what stands in front of it covers all of it"), std::string::npos) << out;
  EXPECT_TRUE(chooser->picked.empty()) << chooser->picked.front();

  // Covered before: the rows and lists behind the cover are printed without handles.
  out = drive("quit\n");
  EXPECT_EQ(out.find("[r"), std::string::npos) << out;
  EXPECT_EQ(out.find("[t"), std::string::npos) << out;
  EXPECT_NE(out.find("(out of reach) 北京"), std::string::npos) << out;
}

// A finger that goes down on a row and comes up after the list reloaded under it taps nothing:
// the row it touched is gone from that place.
TEST_F(ShellFingerTest, ATouchAcrossAReloadSelectsNoRow) {
  window_->layoutIfNeeded();
  auto cell = page_->table->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  ASSERT_TRUE(cell);
  const Point p = cell->convertPointToView({cell->bounds().midX(), cell->bounds().midY()}, nullptr);
  window_->touchDown(p);
  page_->cars = {"31012", "31001", "31020"};
  page_->table->reloadData();
  window_->touchUp(p);
  EXPECT_TRUE(page_->opened.empty()) << "the touch opened " << page_->opened.front();
  // The next touch is the row's again.
  window_->touchDown(p);
  window_->touchUp(p);
  EXPECT_EQ(page_->opened, (std::vector<std::string>{"31012"}));
}

// While an alert of any kind shows, a row of the page under it takes no tap (as back and home do
// nothing): the console says to answer the alert, and the alert stays. On the first page and on
// a presented one.
TEST_F(ShellFingerTest, ARowUnderAnAlertOfAnyKindIsNotTapped) {
  struct Kind {
    const char* name;
    std::function<std::function<void()>(Window&)> show;  // shows it; gives what closes it
  };
  const std::vector<Kind> kinds = {
      {"alert",
       [](Window&) {
         auto alert = makeView<AlertView>("拨打客服电话", "400-800-0000", std::weak_ptr<AlertViewDelegate>(),
                                          std::string("取消"), std::vector<std::string>{"拨打"});
         alert->show();
         return std::function<void()>([alert] { alert->dismissWithClickedButtonIndex(0, false); });
       }},
      {"action sheet",
       [](Window&) {
         auto sheet = makeView<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(), std::string("取消"), std::nullopt,
                                            std::vector<std::string>{"拍照", "相册"});
         sheet->showInView(Window::keyWindow());
         return std::function<void()>([sheet] { sheet->dismissWithClickedButtonIndex(0, false); });
       }},
      {"a view marked modal",
       [](Window& window) {
         auto box = makeView<View>(Rect::make(40, 200, 240, 120));
         window.addSubview(box);
         window.markModal(box);
         return std::function<void()>([box] { box->removeFromSuperview(); });
       }},
  };
  for (const bool presented : {false, true}) {
    auto list = page_;
    if (presented) {
      list = std::make_shared<CarListPage>(std::vector<std::string>{"31030", "31031", "31032"});
      window_->rootViewController()->presentViewController(NavigationController::make(list), false);
    }
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(kind.name) + (presented ? " over a presented page" : ""));
      std::function<void()> close;
      const std::string out = drive("do\ntap r2\ndelete r2\nquit\n", [&] { close = kind.show(*window_); });
      EXPECT_TRUE(list->opened.empty()) << "a row under the alert opened " << list->opened.front() << "\n" << out;
      EXPECT_EQ(count(out, "an alert is showing: answer it with one of its buttons"), 2) << out;
      EXPECT_TRUE(window_->isModalShowing()) << out;
      ASSERT_TRUE(close);
      close();
    }
    if (presented) window_->rootViewController()->dismissViewControllerAnimated(false);
  }
}

// `home` closes every page over the first one in one command, however they came: pushed,
// presented (with pages pushed on the presented stack), still sliding in when home is asked for,
// or opened from outside once a running transition ends (it waits for that, then comes in while
// home is at work). Afterwards only the first page shows, and the screen printed says so.
TEST_F(ShellFingerTest, HomeClosesEveryPageOverTheFirstInOneCommand) {
  auto nav = std::static_pointer_cast<NavigationController>(window_->rootViewController());
  auto page = [](const std::string& title) {
    auto p = std::make_shared<ViewController>();
    p->setTitle(title);
    return p;
  };
  struct Road {
    const char* name;
    std::function<void()> open;
  };
  const std::vector<Road> roads = {
      {"pushed", [&] {
         nav->pushViewController(page("车辆估价"), false);
         nav->pushViewController(page("估价结果"), false);
       }},
      {"presented over pushed", [&] {
         nav->pushViewController(page("个人中心"), false);
         auto notices = NavigationController::make(page("通知"));
         nav->presentViewController(notices, false);
         notices->pushViewController(page("公告"), false);
         notices->presentViewController(NavigationController::make(page("网页")), false);
       }},
      {"still sliding in", [&] {
         nav->pushViewController(page("车辆估价"), false);
         nav->pushViewController(page("车辆详情"), true);
         nav->presentViewController(NavigationController::make(page("推送")), true);
       }},
      {"opened from outside after a transition", [&] {
         nav->pushViewController(page("车辆估价"), true);
         // As a push message's page does: it waits for the running slide, then goes on top.
         whenTransitionsEnd(window_->rootViewController(), [&] {
           nav->visibleViewController()->presentViewController(NavigationController::make(page("推送")), true);
         });
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const std::string out = drive("do\nhome\nquit\n", road.open);
    EXPECT_TRUE(TestDriver(window_).presentedPages().empty()) << out;
    EXPECT_EQ(nav->viewControllers().size(), 1u) << out;
    EXPECT_EQ(TestDriver(window_).visiblePage(), page_) << out;
    const auto last = out.rfind("---- screen ----");
    ASSERT_NE(last, std::string::npos) << out;
    EXPECT_NE(out.find("== 出价的车 ==", last), std::string::npos) << "the screen after home:\n" << out.substr(last);
    // Whatever comes late stays closed.
    drive("wait 1\nquit\n");
    EXPECT_TRUE(TestDriver(window_).presentedPages().empty());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
  }
}

// Bidirectional controls in a text shown (a push's title, a server's message) are printed
// escaped, as control characters are: none reaches the terminal to turn the line around.
TEST_F(ShellFingerTest, BidirectionalControlsArePrintedEscaped) {
  struct Case {
    const char* bytes;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"\u202a", "\\u202a"}, {"\u202b", "\\u202b"}, {"\u202c", "\\u202c"}, {"\u202d", "\\u202d"},
      {"\u202e", "\\u202e"}, {"\u2066", "\\u2066"}, {"\u2067", "\\u2067"}, {"\u2068", "\\u2068"},
      {"\u2069", "\\u2069"}, {"\u200e", "\\u200e"}, {"\u200f", "\\u200f"}, {"\u061c", "\\u061c"},
  };
  std::string title = "车";
  for (const Case& c : cases) title += std::string(c.bytes) + "|";
  page_->setTitle(title);
  const std::string out = drive("quit\n");
  for (const Case& c : cases) {
    EXPECT_EQ(out.find(c.bytes), std::string::npos) << "raw " << c.shown << " reached the terminal";
    EXPECT_NE(out.find(std::string(c.shown) + "|"), std::string::npos) << c.shown << " is not shown escaped:\n" << out;
  }
  // Neighbours that are ordinary text pass unchanged.
  page_->setTitle("\u2010\u2022\u2065\u206a");
  EXPECT_NE(drive("quit\n").find("\u2010\u2022\u2065\u206a"), std::string::npos);
}

}  // namespace
}  // namespace app::test
