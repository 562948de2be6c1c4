#include "platform/shell/Shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dispatch/SimulatedScheduler.h"
#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/services/CardPaymentSheetPlugin.h"
#include "platform/services/ServiceStandIns.h"
#include "platform/shell/PictureLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"
#include "tests/platform/shell/ShellWindowTest.h"
#include "tests/platform/render/Picture.h"

namespace app::test {
using namespace ::platform;
namespace {

// A file in the temporary folder under a name of this process's own: other trees may run these
// tests at the same time, and one run must not remove or overwrite another's picture.
std::string ownTempPath(const std::string& stem, const std::string& extension) {
  return (std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()) + extension)).string();
}

// A sign-in page: a label, a phone field, a secure code field and a button whose action writes
// what was typed into the label and counts its taps.
class BidPage : public ViewController {
 public:
  void viewDidLoad() override {
    setTitle("出价");
    label = makeView<Label>(Rect::make(20, 80, 280, 30));
    label->setText("等待出价");
    view()->addSubview(label);
    phone = makeView<TextField>(Rect::make(20, 120, 280, 40));
    phone->setPlaceholder("手机号");
    view()->addSubview(phone);
    code = makeView<TextField>(Rect::make(20, 170, 280, 40));
    code->setPlaceholder("验证码");
    code->setSecureTextEntry(true);
    view()->addSubview(code);
    button = makeView<Button>(Rect::make(20, 220, 280, 44));
    button->setTitle("提交", ControlState::Normal);
    button->addTarget(this, ControlEventTouchUpInside, [this](Control&) {
      ++taps;
      label->setText("已出价 " + phone->text());
    });
    view()->addSubview(button);
    next = makeView<Button>(Rect::make(20, 280, 280, 44));
    next->setTitle("详情", ControlState::Normal);
    next->addTarget(this, ControlEventTouchUpInside, [this](Control&) {
      auto detail = std::make_shared<ViewController>();
      detail->setTitle("车辆详情");
      navigationController()->pushViewController(detail, true);
    });
    view()->addSubview(next);
  }
  std::shared_ptr<Label> label;
  std::shared_ptr<TextField> phone, code;
  std::shared_ptr<Button> button, next;
  int taps = 0;
};

class ShellTest : public ShellWindowTest<BidPage> {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    PictureLibrary::setLocation(KDM_RENDER_LIBRARY);
    show(std::make_shared<BidPage>());
  }
  // Runs the console over `input` and returns what it printed.
  std::string drive(const std::string& input, Seconds settle = 0.02,
                    const std::function<void(Shell&)>& lend = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    Shell shell(window_, in, out);
    shell.setSettleTime(settle);
    if (lend) lend(shell);
    EXPECT_TRUE(shell.run());
    return out.str();
  }
  // The text printed between the n-th screen header (0-based) and the next.
  static std::string screenAt(const std::string& out, int n) {
    std::size_t at = 0;
    for (int i = 0; i <= n; ++i) {
      at = out.find("---- screen ----", i == 0 ? 0 : at + 1);
      if (at == std::string::npos) return {};
    }
    return out.substr(at, out.find("----------------", at) - at);
  }
};

TEST_F(ShellTest, TypeAndTapChangeWhatTheScreenShows) {
  const std::string out = drive("type f1 13800138000\ntype f2 1234\ntap b1\nquit\ntap b1\n");
  const std::string first = screenAt(out, 0);
  EXPECT_NE(first.find("== 出价 =="), std::string::npos) << first;
  EXPECT_NE(first.find("等待出价"), std::string::npos) << first;
  EXPECT_NE(first.find("[f1] field (手机号)"), std::string::npos) << first;
  EXPECT_NE(first.find("[f2] field (验证码)"), std::string::npos) << first;
  EXPECT_NE(first.find("[b1] (提交)"), std::string::npos) << first;
  EXPECT_NE(first.find("[b2] (详情)"), std::string::npos) << first;

  EXPECT_NE(screenAt(out, 1).find("[f1] field \"13800138000\" editing"), std::string::npos) << out;
  const std::string typed = screenAt(out, 2);
  EXPECT_NE(typed.find("[f2] field ••••"), std::string::npos) << typed;  // secure text never shows
  EXPECT_EQ(typed.find("1234"), std::string::npos) << typed;
  EXPECT_NE(screenAt(out, 3).find("已出价 13800138000"), std::string::npos) << out;
  EXPECT_NE(out.find("bye"), std::string::npos);
  EXPECT_EQ(page_->taps, 1);  // nothing after quit runs
}

// The console shows no keyboard: tapping a handle that lies under it while a field is edited ends
// the editing and taps the handle, rather than pressing the key drawn there.
TEST_F(ShellTest, AHandleUnderTheKeyboardIsTappedOnceEditingEnds) {
  int taps = 0;
  page_->view();
  auto low = makeView<Button>(Rect::make(20, 480, 280, 44));
  low->setTitle("底部", ControlState::Normal);
  low->addTarget(this, ControlEventTouchUpInside, [&](Control&) { ++taps; });
  page_->view()->addSubview(low);
  const std::string out = drive("type f1 138\ntap b3\nquit\n");
  EXPECT_NE(screenAt(out, 1).find("[b3] (底部)"), std::string::npos) << out;
  EXPECT_NE(screenAt(out, 1).find("(keyboard shown)"), std::string::npos) << out;
  EXPECT_EQ(taps, 1) << out;
  EXPECT_EQ(page_->phone->text(), "138");
  EXPECT_EQ(out.find("in front of"), std::string::npos) << out;
  EXPECT_EQ(screenAt(out, 2).find("(keyboard shown)"), std::string::npos) << out;
}

TEST_F(ShellTest, MistakesPrintAMessageAndTheLoopGoesOn) {
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"fly b1", "unknown command 'fly'"},
      {"tap b9", "no element b9"},
      {"tap", "usage: tap HANDLE"},
      {"type f1", "usage: type HANDLE TEXT"},
      {"type b1 hello", "b1 is not a text field"},
      {"scroll b1 down", "b1 does not scroll"},
      {"scroll b1", "usage: scroll"},
      {"wait soon", "usage: wait SECONDS"},
      {"wait -1", "usage: wait SECONDS"},
      {"back", "there is no page to go back from"},
      {"shot /nonexistent-dir/x.png", "could not save the picture"},
      {"shot", "usage: shot FILE.png"},
      {"open", "usage: open CLASS"},
      {"open CarDetailViewController", "this console cannot open pages by class"},
      {"pick", "no image picker is open"},
      {"scan", "usage: scan TEXT"},
      {"scan KDM0001", "no page is reading codes"},
      {"push {\"type\":\"1\"}", "this console cannot deliver push messages"},
      // Words a command does not take: its usage, and nothing done.
      {"back now", "usage: back\n"},
      {"screen now", "usage: screen\n"},
      {"home now", "usage: home\n"},
      {"help me", "usage: help\n"},
      {"quit now", "usage: quit\n"},
      {"tap b1 b2", "usage: tap HANDLE"},
  };
  std::string input;
  for (const auto& c : cases) input += std::string(c.command) + "\n";
  input += "help\ntap b1\n";  // still alive after all of them
  const std::string out = drive(input);
  // What each command printed: between the prompt that read it and the next prompt.
  std::vector<std::string> answers;
  for (std::size_t at = out.find("> "); at != std::string::npos;) {
    const std::size_t next = out.find("> ", at + 2);
    answers.push_back(out.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2));
    at = next;
  }
  ASSERT_GE(answers.size(), std::size(cases)) << out;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(answers[i].rfind(cases[i].message, 0), 0u) << cases[i].command << " printed: " << answers[i];
  }
  EXPECT_NE(out.find("type HANDLE TEXT"), std::string::npos);
  EXPECT_EQ(page_->taps, 1);
}

TEST_F(ShellTest, EndOfInputEndsTheLoop) {
  const std::string out = drive("screen\n");
  EXPECT_NE(screenAt(out, 1).find("等待出价"), std::string::npos) << out;
  EXPECT_EQ(drive(""), drive(""));  // nothing to read: the first screen, then the end
}

TEST_F(ShellTest, PushedPageComesAndBackReturns) {
  const std::string shotPath = ownTempPath("kdm-shell-shot", ".png");
  std::filesystem::remove(shotPath);
  const std::string out = drive("tap b2\nwait 0.5\nshot " + shotPath + "\nback\nwait 0.5\n");
  const std::string pushed = screenAt(out, 2);  // after the tap's settle and the wait
  EXPECT_NE(pushed.find("== 车辆详情 =="), std::string::npos) << out;
  EXPECT_NE(pushed.find("[b1] < "), std::string::npos) << pushed;  // the back button
  EXPECT_EQ(pushed.find("提交"), std::string::npos) << pushed;
  EXPECT_NE(out.find("saved " + shotPath), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(shotPath));
  EXPECT_NE(screenAt(out, 4).find("== 出价 =="), std::string::npos) << out;
}

// The renderer is loaded on the first picture: where it is not found, `shot` says so in one line,
// writes nothing and the console goes on; once it is there again, the next picture is made.
TEST_F(ShellTest, APictureWithoutTheRendererSaysSoInOneLine) {
  const std::string shotPath = ownTempPath("kdm-shell-no-renderer", ".png");
  std::filesystem::remove(shotPath);
  PictureLibrary::setLocation("/nonexistent-dir/kdm-render.so");
  const std::string out = drive("shot " + shotPath + "\ntap b1\n");
  const auto at = out.find("could not save the picture: the picture library cannot be loaded (/nonexistent-dir/kdm-render.so");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.compare(out.find('\n', at), 3, "\n> "), 0) << "not one line:\n" << out;
  EXPECT_FALSE(std::filesystem::exists(shotPath));
  EXPECT_EQ(page_->taps, 1);

  PictureLibrary::setLocation(KDM_RENDER_LIBRARY);
  EXPECT_NE(drive("shot " + shotPath + "\n").find("saved " + shotPath), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(shotPath));
  std::filesystem::remove(shotPath);
}

// A list presented in a stack of its own opens a car page on that stack: back leaves the car page
// for the list, and only the next back closes the presentation.
TEST_F(ShellTest, BackInAPresentedStackGoesBackOnePageFirst) {
  auto list = std::make_shared<ViewController>();
  list->setTitle("关注的车");
  auto stack = NavigationController::make(list);
  // Opened once the console runs, as a page would.
  mainQueue().async([&] {
    page_->presentViewController(stack, false);
    auto car = std::make_shared<ViewController>();
    car->setTitle("车辆详情");
    stack->pushViewController(car, false);
  });

  const std::string out = drive("back\nwait 0.5\nback\nwait 0.5\n");
  EXPECT_NE(screenAt(out, 2).find("== 关注的车 =="), std::string::npos) << out;
  EXPECT_EQ(stack->viewControllers().size(), 1u);
  EXPECT_NE(screenAt(out, 4).find("== 出价 =="), std::string::npos) << out;
  EXPECT_EQ(page_->presentedViewController(), nullptr);
}

class LotList : public TableViewDataSource, public TableViewDelegate {
 public:
  int numberOfRowsInSection(TableView&, int) override { return 30; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath path) override {
    auto cell = t.dequeueReusableCellWithIdentifier("lot", path);
    cell->textLabel()->setText("拍品 " + std::to_string(path.row + 1));
    return cell;
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath path) override { selected.push_back(path.row); }
  std::vector<int> selected;
};

// Makes a page of one full-screen table of `lots` the window's root; returns the table.
std::shared_ptr<TableView> showList(Window& window, const std::shared_ptr<LotList>& lots) {
  auto table = makeView<TableView>(Rect::make(0, 0, 320, 568));
  table->registerClass("lot");
  table->setDataSource(lots);
  table->setDelegate(lots);
  auto page = std::make_shared<ViewController>();
  page->setView(table);
  window.setRootViewController(page);
  return table;
}

// The same with thirty lots; returns the lots.
std::shared_ptr<LotList> showLots(Window& window) {
  auto lots = std::make_shared<LotList>();
  showList(window, lots);
  return lots;
}

TEST_F(ShellTest, TableRowsAreListedTappedAndScrolled) {
  auto lots = showLots(*window_);
  const std::string out = drive("tap r2\nscroll t1 down\n", 0.6);
  const std::string first = screenAt(out, 0);
  EXPECT_NE(first.find("[t1] table"), std::string::npos) << first;
  EXPECT_NE(first.find("[r1] 拍品 1\n"), std::string::npos) << first;
  EXPECT_NE(first.find("[r2] 拍品 2\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("拍品 30"), std::string::npos) << first;  // off screen: no cell, no line
  EXPECT_EQ(lots->selected, std::vector<int>{1});
  const std::string scrolled = screenAt(out, 2);
  EXPECT_EQ(scrolled.find("[r1] 拍品 1\n"), std::string::npos) << scrolled;
  EXPECT_NE(scrolled.find("拍品 15"), std::string::npos) << scrolled;
}

// The rows a screen lists, as (handle number, row number) in the order printed.
std::vector<std::pair<int, int>> listedLots(const std::string& screen) {
  std::vector<std::pair<int, int>> rows;
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    int handle = 0, lot = 0;
    const auto at = line.find("[r");
    if (at != std::string::npos && std::sscanf(line.c_str() + at, "[r%d] 拍品 %d", &handle, &lot) == 2) {
      rows.emplace_back(handle, lot);
    }
  }
  return rows;
}

// `scroll` given words it does not take does nothing and says how it is used: the list stays
// where the person saw it, so the next tap meets the rows they expect.
TEST_F(ShellTest, AScrollWithWordsItDoesNotTakeDoesNothing) {
  auto lots = showLots(*window_);
  const std::string out =
      drive("scroll t1 down\nscroll t1 up 100000\nscroll t1 down 5 5\nscroll t1 -80 px\nscreen\n", 0.6);
  int usages = 0;
  for (auto at = out.find("usage: scroll HANDLE up|down|N"); at != std::string::npos;
       at = out.find("usage: scroll HANDLE up|down|N", at + 1)) {
    ++usages;
  }
  EXPECT_EQ(usages, 3) << out;
  const auto scrolled = listedLots(screenAt(out, 1));
  ASSERT_FALSE(scrolled.empty()) << out;
  EXPECT_NE(scrolled.front().second, 1) << out;
  EXPECT_EQ(listedLots(screenAt(out, 2)), scrolled) << out;
}

TEST_F(ShellTest, RowsAreListedTopToBottomWhicheverWayTheTableScrolled) {
  auto lots = showLots(*window_);
  const std::string out = drive("scroll t1 down\nscroll t1 down\nscroll t1 up\ntap r1\n", 0.6);
  int topAfterUp = 0;
  for (int n = 0; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const auto rows = listedLots(screenAt(out, n));
    ASSERT_FALSE(rows.empty()) << out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].first, static_cast<int>(i) + 1) << screenAt(out, n);
      if (i > 0) {
        EXPECT_EQ(rows[i].second, rows[i - 1].second + 1) << screenAt(out, n);
      }
    }
    if (n == 3) topAfterUp = rows.front().second;
  }
  ASSERT_GT(topAfterUp, 1) << "the table came back only part of the way";
  EXPECT_EQ(lots->selected, std::vector<int>{topAfterUp - 1}) << "r1 is the top row shown";
}

class Answers : public AlertViewDelegate, public ActionSheetDelegate {
 public:
  void clickedButtonAtIndex(AlertView&, int index) override { alert.push_back(index); }
  void clickedButtonAtIndex(ActionSheet&, int index) override { sheet.push_back(index); }
  std::vector<int> alert, sheet;
};

// What the app's own alerts are: a backdrop over the whole window holding a panel with a title,
// a message and buttons.
std::shared_ptr<View> overlayAlert(Window& window, std::vector<std::string>& answers) {
  auto backdrop = makeView<View>(window.bounds());
  backdrop->setBackgroundColor(Color::black(0.4));
  auto panel = makeView<View>(Rect::make(25, 200, 270, 140));
  panel->setBackgroundColor(Color::white());
  backdrop->addSubview(panel);
  auto title = makeView<Label>(Rect::make(15, 10, 240, 30));
  title->setText("余额不足");
  panel->addSubview(title);
  auto message = makeView<Label>(Rect::make(15, 45, 240, 40));
  message->setText("请先充值保证金");
  panel->addSubview(message);
  std::weak_ptr<View> weak = backdrop;
  const char* titles[] = {"取消", "去充值"};
  for (int i = 0; i < 2; ++i) {
    auto b = makeView<Button>(Rect::make(i * 135, 96, 135, 44));
    b->setTitle(titles[i], ControlState::Normal);
    b->addTarget(nullptr, ControlEventTouchUpInside, [weak, &answers, t = std::string(titles[i])](Control&) {
      answers.push_back(t);
      if (auto v = weak.lock()) v->removeFromSuperview();
    });
    panel->addSubview(b);
  }
  window.addSubview(backdrop);
  return backdrop;
}

// An alert shown by the platform, an action sheet, and an app's own alert (a plain overlay) are
// each listed under a heading, apart from the page, with their texts and their buttons as
// handles; a tap on a button answers the alert and takes it off the screen.
TEST_F(ShellTest, AlertsAreListedWithTheirButtonsAndATapAnswersThem) {
  auto answers = std::make_shared<Answers>();
  std::vector<std::string> overlayAnswers;
  struct Case {
    const char* name;
    std::function<void()> show;
    const char* heading;
    std::vector<std::string> lines;  // in order, each under the heading
    const char* command;
    std::function<bool()> answered;
  };
  const Case cases[] = {
      {"alert",
       [&] {
         makeView<AlertView>("确认出价", "出价 12.5 万元", answers, std::string("取消"), std::vector<std::string>{"确定"})
             ->show();
       },
       "~~ alert ~~",
       {"  确认出价", "  出价 12.5 万元", "  [b1] (取消)", "  [b2] (确定)"},
       "tap b2",
       [&] { return answers->alert == std::vector<int>{1}; }},
      {"action sheet",
       [&] {
         makeView<ActionSheet>("更换头像", answers, std::string("取消"), std::string("删除"),
                               std::vector<std::string>{"拍照", "从相册选择"})
             ->showInView(window_);
       },
       "~~ action sheet ~~",
       {"  更换头像", "  [b1] (删除)", "  [b2] (拍照)", "  [b3] (从相册选择)", "  [b4] (取消)"},
       "tap b3",
       [&] { return answers->sheet == std::vector<int>{2}; }},
      {"overlay",
       [&] { overlayAlert(*window_, overlayAnswers); },
       "~~ over the page ~~",
       {"  余额不足", "  请先充值保证金", "  [b1] (取消)", "  [b2] (去充值)"},
       "tap b2",
       [&] { return overlayAnswers == std::vector<std::string>{"去充值"}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mainQueue().async(c.show);
    const std::string out = drive(std::string(c.command) + "\n");
    const std::string shown = screenAt(out, 0);
    const std::size_t heading = shown.find(std::string("\n") + c.heading + "\n");
    ASSERT_NE(heading, std::string::npos) << shown;
    // The page comes first; its buttons stand behind the backdrop, out of a finger's reach.
    EXPECT_LT(shown.find("(out of reach) (提交)"), heading) << shown;
    std::size_t at = heading;
    for (const auto& l : c.lines) {
      const std::size_t next = shown.find("\n" + l + "\n", at);
      EXPECT_NE(next, std::string::npos) << l << "\n" << shown;
      at = next == std::string::npos ? at : next + 1;
    }
    EXPECT_TRUE(c.answered()) << out;
    const std::string after = screenAt(out, 1);
    EXPECT_EQ(after.find("~~"), std::string::npos) << after;
    EXPECT_NE(after.find("[b1] (提交)"), std::string::npos) << after;
  }
  // The page's button beneath the overlay's backdrop is listed without a handle: the overlay's
  // own buttons are the only ones a finger reaches.
  mainQueue().async([&] { overlayAlert(*window_, overlayAnswers); });
  const std::string out = drive("screen\n");
  EXPECT_NE(screenAt(out, 1).find("(out of reach) (提交)"), std::string::npos) << out;
  EXPECT_EQ(page_->taps, 0);
}

// A progress overlay over the page: the console lists it after the page, and its picture shows
// the overlay in front of the page's button it covers.
TEST_F(ShellTest, ShotDrawsTheOverlayInFrontOfThePage) {
  const std::string shotPath = ownTempPath("kdm-shell-overlay", ".png");
  std::filesystem::remove(shotPath);
  mainQueue().async([&] {
    page_->button->setBackgroundColor(Color::rgb(0, 0, 255));
    auto hud = makeView<View>(Rect::make(100, 200, 120, 100));  // covers the button's middle
    hud->setBackgroundColor(Color::black(0.8));
    auto label = makeView<Label>(Rect::make(10, 60, 100, 30));
    label->setText("加载中...");
    label->setTextColor(Color::white());
    hud->addSubview(label);
    window_->addSubview(hud);
  });
  const std::string out = drive("shot " + shotPath + "\n");
  EXPECT_NE(screenAt(out, 0).find("~~ over the page ~~\n  加载中...\n"), std::string::npos) << out;
  const Picture pic(shotPath);
  ASSERT_TRUE(pic.ok()) << out;
  EXPECT_EQ(pic.atPoint({40, 242}, 2), (Pixel{0, 0, 255, 255}));     // the button beside the overlay
  EXPECT_PRED3(near, pic.atPoint({110, 225}, 2), (Pixel{0, 0, 51, 255}), 3);  // behind it
  auto white = [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  EXPECT_GT(pic.count(Rect::make(110, 260, 100, 30), 2, white), 50);  // the overlay's label
}

// `type` replaces what a field holds, deleting it one character at a time as a person would, so
// a delegate that refuses a deletion keeps its text and the console says so.
class KeepsPrefix : public TextFieldDelegate, public TextViewDelegate {
 public:
  // Refuses any change that would shorten the text below the prefix "+86".
  static bool allowed(const std::string& text, TextRange range) { return range.location >= 3 || text.size() < 3; }
  bool shouldChangeCharactersInRange(TextField& f, TextRange range, const std::string&) override {
    return allowed(f.text(), range);
  }
  bool shouldChangeTextInRange(TextView& v, TextRange range, const std::string&) override {
    return allowed(v.text(), range);
  }
};

TEST_F(ShellTest, TypeReplacesTheFieldsText) {
  auto keeper = std::make_shared<KeepsPrefix>();
  auto note = makeView<TextView>(Rect::make(20, 340, 280, 80));
  struct Case {
    const char* name;
    std::string before;
    bool guarded;
    std::string command;
    std::string after;
    const char* message;  // or empty
  };
  const Case cases[] = {
      {"field with text", "13800138000", false, "type f1 13912345678", "13912345678", ""},
      {"empty field", "", false, "type f1 139", "139", ""},
      {"field keeps a prefix", "+8613800138000", true, "type f1 139", "+86139", "(the field kept some of its text)"},
      {"text view", "旧的备注", false, "type f3 新的备注", "新的备注", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      if (!note->superview()) page_->view()->addSubview(note);
      page_->phone->setText(c.before);
      page_->phone->setDelegate(c.guarded ? std::weak_ptr<TextFieldDelegate>(keeper) : std::weak_ptr<TextFieldDelegate>());
      note->setText(c.before);
    }
    const std::string out = drive(c.command + "\n");
    const std::string text = c.command.rfind("type f3", 0) == 0 ? note->text() : page_->phone->text();
    EXPECT_EQ(text, c.after) << out;
    if (*c.message) {
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    else EXPECT_EQ(out.find("(the field"), std::string::npos) << out;
  }
}

// A cell of a drawn tab bar: a control that handles its own touches.
class TabCell : public Control {
 public:
  TabCell(Rect frame, const std::string& title, bool selected, std::vector<std::string>& taps)
      : Control(frame), title_(title), taps_(taps) {
    setSelected(selected);
    auto label = makeView<Label>(Rect::make(0, 30, frame.width(), 16));
    label->setText(title);
    label->setUserInteractionEnabled(false);
    addSubview(label);
  }
  void touchesBegan(const Touch&) override {}
  void touchesEnded(const Touch&) override { taps_.push_back(title_); }

 private:
  std::string title_;
  std::vector<std::string>& taps_;
};

TEST_F(ShellTest, TabBarItemsGetHandlesAndTakeTaps) {
  std::vector<std::string> taps;
  {
    auto bar = makeView<View>(Rect::make(0, 506, 320, 62));
    bar->addSubview(makeView<TabCell>(Rect::make(0, 0, 106, 62), "首页", true, taps));
    bar->addSubview(makeView<TabCell>(Rect::make(106, 0, 106, 62), "个人中心", false, taps));
    page_->view()->addSubview(bar);
  }
  const std::string out = drive("tap b4\n");
  const std::string first = screenAt(out, 0);
  EXPECT_NE(first.find("[b3] (首页) selected\n"), std::string::npos) << first;
  EXPECT_NE(first.find("[b4] (个人中心)\n"), std::string::npos) << first;
  EXPECT_EQ(taps, std::vector<std::string>{"个人中心"});
}

TEST_F(ShellTest, OpenPushesAPageOfARegisteredClass) {
  std::vector<std::string> asked;
  auto maker = [&](const std::string& name) -> std::shared_ptr<ViewController> {
    asked.push_back(name);
    if (name != "DealListViewController") return nullptr;
    auto page = std::make_shared<ViewController>();
    page->setTitle("成交记录");
    return page;
  };
  const std::string out = drive("open NoSuchViewController\nopen DealListViewController\nwait 0.5\n", 0.02,
                                [&](Shell& shell) { shell.setPageMaker(maker); });
  EXPECT_NE(out.find("no page class NoSuchViewController is registered"), std::string::npos) << out;
  EXPECT_EQ(asked, (std::vector<std::string>{"NoSuchViewController", "DealListViewController"}));
  EXPECT_NE(screenAt(out, 2).find("== 成交记录 =="), std::string::npos) << out;
  auto nav = page_->navigationController();
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->viewControllers().back()->title(), "成交记录");

  // With no navigation stack on screen the page comes in one of its own, over the top page.
  auto plain = std::make_shared<ViewController>();
  window_->setRootViewController(plain);
  drive("open DealListViewController\nwait 0.5\n", 0.02, [&](Shell& shell) { shell.setPageMaker(maker); });
  auto presented = std::dynamic_pointer_cast<NavigationController>(plain->presentedViewController());
  ASSERT_NE(presented, nullptr);
  EXPECT_EQ(presented->topViewController()->title(), "成交记录");
}

class PickerAnswers : public ImagePickerControllerDelegate {
 public:
  void didFinishPickingMediaWithInfo(ImagePickerController& picker, const PickedMediaInfo& info) override {
    picked.push_back(info);
    picker.dismissViewControllerAnimated(false);
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override {
    ++cancels;
    picker.dismissViewControllerAnimated(false);
  }
  std::vector<PickedMediaInfo> picked;
  int cancels = 0;
};

TEST_F(ShellTest, PickHandsTheImagePickerAPicture) {
  auto answers = std::make_shared<PickerAnswers>();
  // Names of this process's own: two trees may run this test at once.
  const auto dir = std::filesystem::temp_directory_path();
  const std::string stem = "kdm-shell-pick-" + std::to_string(::getpid());
  const std::string shotPath = (dir / (stem + ".png")).string();
  const std::string notPicture = (dir / (stem + ".txt")).string();
  std::ofstream(notPicture) << "not a picture";
  // Opened once the console runs, as a page would.
  auto openPicker = [&](ImagePickerSourceType source) {
    mainQueue().async([&, source] {
      auto picker = std::make_shared<ImagePickerController>();
      picker->setSourceType(source);
      picker->setDelegate(answers);
      page_->presentViewController(picker, false);
    });
  };
  // A sample picture from the album; the camera is there while the console runs.
  openPicker(ImagePickerSourceType::PhotoLibrary);
  drive("pick\n");
  openPicker(ImagePickerSourceType::Camera);
  const std::string out = drive("shot " + shotPath + "\npick /nonexistent-dir/x.png\npick " + notPicture +
                                "\npick " + shotPath + "\n");
  EXPECT_NE(out.find("cannot read /nonexistent-dir/x.png"), std::string::npos) << out;
  EXPECT_NE(out.find(notPicture + " is not a PNG or JPEG picture"), std::string::npos) << out;
  ASSERT_EQ(answers->picked.size(), 2u) << out;
  const auto& sample = *answers->picked[0].originalImage;
  EXPECT_TRUE(sample.hasPixels());
  EXPECT_EQ(sample.size(), (Size{640, 480}));
  const auto& file = *answers->picked[1].originalImage;
  ASSERT_NE(file.data(), nullptr);
  EXPECT_EQ(file.pixelWidth(), 640);  // the window's shot at twice its size
  EXPECT_EQ(answers->picked[1].mediaType, kMediaTypeImage);
  EXPECT_EQ(page_->presentedViewController(), nullptr);

  // Back on a picker is its cancel button: the page that opened it hears about it.
  openPicker(ImagePickerSourceType::PhotoLibrary);
  drive("back\n");
  EXPECT_EQ(answers->cancels, 1);
  EXPECT_EQ(page_->presentedViewController(), nullptr);
  std::filesystem::remove(shotPath);
  std::filesystem::remove(notPicture);
}

TEST_F(ShellTest, ScanShowsTheCameraACodeWhileAPageReadsThem) {
  ServiceStandIns services;
  std::vector<std::vector<std::string>> reports;
  bool started = false;
  // The page starts reading once the console runs: the console lends the camera.
  mainQueue().async([&] {
    started = codeScanner().startSession();
    codeScanner().setReportHandler([&](const std::vector<std::string>& codes) { reports.push_back(codes); });
  });
  drive("scan KDM-CAR-0042\n");
  EXPECT_TRUE(started);
  EXPECT_EQ(reports, (std::vector<std::vector<std::string>>{{"KDM-CAR-0042"}}));

  codeScanner().stopSession();
  const std::string out = drive("scan KDM-CAR-0043\n");
  EXPECT_NE(out.find("no page is reading codes"), std::string::npos) << out;
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ShellTest, PushDeliversAPayloadObject) {
  std::vector<nlohmann::json> received;
  const std::string out = drive(
      "push {\"aps\":{\"alert\":\"您关注的车辆开拍了\"},\"type\":\"1\"}\npush not json\npush [1,2]\npush\n", 0.02,
      [&](Shell& shell) { shell.setPushReceiver([&](const nlohmann::json& p) { received.push_back(p); }); });
  ASSERT_EQ(received.size(), 1u) << out;
  EXPECT_EQ(received[0]["aps"]["alert"], "您关注的车辆开拍了");
  EXPECT_EQ(received[0]["type"], "1");
  std::size_t usages = 0;
  for (auto at = out.find("usage: push JSON"); at != std::string::npos; at = out.find("usage: push JSON", at + 1)) ++usages;
  EXPECT_EQ(usages, 3u) << out;
}

TEST_F(ShellTest, LentCommandsRunOnTheMainQueueAndJoinTheHelp) {
  std::vector<std::string> calls;
  bool onMain = true;
  const std::string out = drive("greet world\ngreet\nhelp\nwait 0\n", 0.02, [&](Shell& shell) {
    shell.addCommand("greet", "greet [NAME]            say hello", [&](const std::string& args) {
      onMain = onMain && mainQueue().isCurrent();
      calls.push_back(args);
      return "hello " + (args.empty() ? std::string("nobody") : args) + "\n";
    });
    shell.addCommand("wait", "wait                    taken", [&](const std::string&) { return std::string("lent wait\n"); });
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"world", ""}));
  EXPECT_TRUE(onMain);
  EXPECT_NE(out.find("hello world\n"), std::string::npos) << out;
  EXPECT_NE(out.find("hello nobody\n"), std::string::npos) << out;
  EXPECT_NE(out.find("greet [NAME]            say hello"), std::string::npos) << out;
  EXPECT_EQ(out.find("lent wait"), std::string::npos) << "a lent command replaced the console's own: " << out;
  EXPECT_EQ(out.find("taken"), std::string::npos) << out;
}

// The console is the phone's dialler: a telephone link the app opens shows the number being
// called, as the window does; other links keep their handler, and the console's end gives the
// handler back.
TEST_F(ShellTest, ATelephoneLinkShowsTheNumberBeingCalled) {
  struct Case {
    const char* link;
    const char* shown;  // the number on the notice; none for a link that is not a telephone's
  };
  const Case cases[] = {{"tel://4008001234", "4008001234"}, {"tel:010-12345678", "010-12345678"}, {"http://127.0.0.1/a", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    std::vector<std::string> passedOn;
    environment().setOpenURLHandler([&](const std::string& url) {
      passedOn.push_back(url);
      return false;
    });
    bool opened = false;
    // The page's controls stand behind the notice, out of reach: its own buttons are b1 and b2.
    const std::string out = drive(c.shown ? "dial\nscreen\ntap b1\n" : "dial\nscreen\n", 0.05, [&](Shell& shell) {
      shell.addCommand("dial", "dial                    open the link", [&](const std::string&) {
        opened = environment().openURL(c.link);
        return std::string();
      });
    });
    const std::string shown = screenAt(out, 1);
    if (c.shown) {
      EXPECT_TRUE(opened);
      EXPECT_TRUE(passedOn.empty());
      const std::size_t heading = shown.find("~~ alert ~~");
      ASSERT_NE(heading, std::string::npos) << out;
      for (const std::string& line : {std::string("  ") + c.shown, std::string("[b1] (取消)"), std::string("[b2] (呼叫)")}) {
        EXPECT_NE(shown.find(line, heading), std::string::npos) << line << "\n" << shown;
      }
    } else {
      EXPECT_FALSE(opened);
      EXPECT_EQ(passedOn, std::vector<std::string>{c.link});
      EXPECT_EQ(shown.find("~~"), std::string::npos) << shown;
    }
    // Gone with the console: the link reaches the handler it found.
    passedOn.clear();
    EXPECT_FALSE(environment().openURL(c.link));
    EXPECT_EQ(passedOn, std::vector<std::string>{c.link});
    EXPECT_EQ(screenAt(out, 2).find("~~"), std::string::npos) << "取消 closes the notice: " << out;
    EXPECT_EQ(out.find("opened outside"), std::string::npos) << "取消 calls nobody: " << out;
    if (!c.shown) continue;
    // 呼叫 sends the call out of the app, and the console says where.
    const std::string called = drive("dial\nscreen\ntap b2\n", 0.05, [&](Shell& shell) {
      shell.addCommand("dial", "dial                    open the link", [&](const std::string&) {
        environment().openURL(c.link);
        return std::string();
      });
    });
    EXPECT_NE(called.find(std::string("(opened outside: ") + c.link + ")\n"), std::string::npos) << called;
    EXPECT_EQ(screenAt(called, 2).find("~~"), std::string::npos) << called;
  }
}

// An address the app opens outside itself (a web page in the system's browser, an install link)
// is printed, so the person knows where the app sent them; one the system refuses is not, and a
// telephone link shows the dialler instead.
TEST_F(ShellTest, AnAddressOpenedOutsideIsPrinted) {
  struct Case {
    const char* link;
    bool systemOpens;
    bool printed;
  };
  const Case cases[] = {{"https://itunes.apple.com/cn/app/id1", true, true},
                        {"http://127.0.0.1:8100/m/HtmlPage/About.html", true, true},
                        {"http://127.0.0.1:8100/refused", false, false},
                        {"tel:4008001234", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    environment().setOpenURLHandler([&](const std::string&) { return c.systemOpens; });
    const std::string out = drive("follow\nscreen\n", 0.05, [&](Shell& shell) {
      shell.addCommand("follow", "follow                  open the link", [&](const std::string&) {
        environment().openURL(c.link);
        return std::string();
      });
    });
    EXPECT_EQ(out.find(std::string("(opened outside: ") + c.link + ")\n") != std::string::npos, c.printed) << out;
    EXPECT_EQ(out.find("opened outside") != std::string::npos, c.printed) << out;
  }
}

// Lots that may be swiped to delete, all but the first.
class EditableLots : public LotList {
 public:
  std::vector<int> lots = std::vector<int>(30);
  EditableLots() {
    for (std::size_t i = 0; i < lots.size(); ++i) lots[i] = static_cast<int>(i) + 1;
  }
  int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(lots.size()); }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath path) override {
    auto cell = t.dequeueReusableCellWithIdentifier("lot", path);
    cell->textLabel()->setText("拍品 " + std::to_string(lots[static_cast<std::size_t>(path.row)]));
    return cell;
  }
  bool canEditRowAtIndexPath(TableView&, IndexPath path) override { return lots[static_cast<std::size_t>(path.row)] != 1; }
  void commitEditingStyle(TableView& t, TableViewCellEditingStyle, IndexPath path) override {
    lots.erase(lots.begin() + path.row);
    t.deleteRowsAtIndexPaths({path}, TableViewRowAnimation::Top);
  }
};

TEST_F(ShellTest, DeleteSwipesARowAsideAndTapsItsButton) {
  auto lots = std::make_shared<EditableLots>();
  auto table = showList(*window_, lots);

  const std::string out = drive("delete r2\ndelete r2\ndelete r1\ndelete t1\ndelete\n", 0.3);
  EXPECT_EQ(lots->lots.size(), 28u);
  EXPECT_EQ(lots->lots[1], 4);
  EXPECT_TRUE(lots->selected.empty());  // the swipe selects nothing
  EXPECT_NE(screenAt(out, 1).find("[r2] 拍品 3\n"), std::string::npos) << out;
  EXPECT_NE(screenAt(out, 2).find("[r2] 拍品 4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("r1 cannot be deleted"), std::string::npos) << out;
  EXPECT_NE(out.find("t1 is not a table row"), std::string::npos) << out;
  EXPECT_NE(out.find("usage: delete HANDLE"), std::string::npos) << out;
  // The first row, which may not be deleted, was not left swiped open either.
  EXPECT_FALSE(table->indexPathForSwipedRow());
}

// Years from 2026 down and the months, as titles.
class RegistrationMonths : public PickerViewDataSource, public PickerViewDelegate {
 public:
  int numberOfComponentsInPickerView(PickerView&) override { return 2; }
  int numberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? 20 : 12; }
  std::optional<std::string> titleForRow(PickerView&, int row, int c) override {
    return c == 0 ? std::to_string(2026 - row) + "年" : std::to_string(row + 1) + "月";
  }
  void didSelectRow(PickerView&, int row, int c) override { picks.emplace_back(c, row); }
  std::vector<std::pair<int, int>> picks;
};

TEST_F(ShellTest, PickTurnsAWheelAndStillFeedsTheImagePicker) {
  auto months = std::make_shared<RegistrationMonths>();
  auto wheel = makeView<PickerView>();
  wheel->setFrame(Rect::make(0, 340, 320, 216));
  wheel->setDataSource(months);
  wheel->setDelegate(months);
  page_->view()->addSubview(wheel);

  const std::string out =
      drive("pick w1 1 15\npick [w1] 2 11\npick w1 3 1\npick w1 1 21\npick w1 x\npick\n", 0.02);
  EXPECT_NE(screenAt(out, 0).find("[w1] wheel  column 1: \"2026年\" (row 1 of 20)  column 2: \"1月\" (row 1 of 12)"),
            std::string::npos)
      << out;
  EXPECT_EQ(months->picks, (std::vector<std::pair<int, int>>{{0, 14}, {1, 10}}));
  EXPECT_NE(screenAt(out, 2).find("column 1: \"2012年\" (row 15 of 20)  column 2: \"11月\" (row 11 of 12)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("w1 has columns 1 to 2"), std::string::npos) << out;
  EXPECT_NE(out.find("column 1 of w1 has rows 1 to 20"), std::string::npos) << out;
  EXPECT_NE(out.find("usage: pick WHEEL COLUMN ROW"), std::string::npos) << out;
  EXPECT_NE(out.find("no image picker is open"), std::string::npos) << out;  // `pick` alone is the image picker's
}

TEST_F(ShellTest, ButtonsInATitleGetHandlesAndTakeTaps) {
  std::vector<std::string> tapped;
  auto title = makeView<View>(Rect::make(0, 0, 160, 30));
  const char* names[] = {"全部", "喜欢"};
  for (int i = 0; i < 2; ++i) {
    auto tab = makeView<Button>(Rect::make(80 * i, 0, 80, 30));
    tab->setTitle(names[i], ControlState::Normal);
    tab->setSelected(i == 0);
    tab->addTarget(nullptr, ControlEventTouchUpInside, [&tapped, name = std::string(names[i])](Control&) { tapped.push_back(name); });
    title->addSubview(tab);
  }
  page_->navigationItem().setTitleView(title);

  const std::string out = drive("tap b4\n");
  // The page's own buttons are b1 and b2.
  EXPECT_NE(screenAt(out, 0).find("== [b3] (全部) selected | [b4] (喜欢) =="), std::string::npos) << out;
  EXPECT_EQ(tapped, std::vector<std::string>{"喜欢"});
}

// Whatever a text holds (a car's title from a server, say), the terminal gets no control
// character: ESC, BEL, a C1 control and a stray byte are printed as visible escapes.
TEST_F(ShellTest, ControlCharactersInTextsArePrintedEscaped) {
  page_->label->setText("奥迪\x1b[2J\x1b]0;owned\x07" "A6L");
  page_->button->setTitle("提交\u009b31m", ControlState::Normal);
  page_->phone->setText("138\x7f\xff");
  page_->setTitle("\x1b[31m出价\x1b[0m");
  const std::string out = drive("screen\necho\n", 0.02, [](Shell& shell) {
    shell.addCommand("echo", "echo", [](const std::string&) { return std::string("a\tb\r\x1b[Kc\n"); });
  });
  for (unsigned char c : out) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << "a raw control byte " << int(c) << " in:\n" << out;
  }
  EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos) << out;
  EXPECT_NE(out.find("奥迪\\x1b[2J\\x1b]0;owned\\x07A6L"), std::string::npos) << out;
  EXPECT_NE(out.find("(提交\\u009b31m)"), std::string::npos) << out;
  EXPECT_NE(out.find("\"138\\x7f\\xff\""), std::string::npos) << out;
  EXPECT_NE(out.find("== \\x1b[31m出价\\x1b[0m =="), std::string::npos) << out;
  EXPECT_NE(out.find("a\\x09b\\x0d\\x1b[Kc\n"), std::string::npos) << out;
}

TEST(ShellWithoutThreads, RefusesToRunOnTheSimulatedScheduler) {
  auto previous = setScheduler(SimulatedScheduler::make());
  std::istringstream in("quit\n");
  std::ostringstream out;
  Shell shell(Window::make(Rect::make(0, 0, 100, 100)), in, out);
  EXPECT_FALSE(shell.run());
  EXPECT_NE(out.str().find("threaded scheduler"), std::string::npos);
  setScheduler(previous);
}

// A window may hand the console a command while the console is not running (it could not start):
// the command runs and answers, and no line is asked for.
TEST(ShellWithoutThreads, PerformsACommandWhileNotRunning) {
  auto clock = SimulatedScheduler::make();
  auto previous = setScheduler(clock);
  std::istringstream in;
  std::ostringstream out;
  {
    auto window = Window::make(Rect::make(0, 0, 100, 100));
    Shell shell(window, in, out);
    for (const char* line : {"help", "tap b7", "wait 1", "frobnicate", "", "quit"}) shell.perform(line);
    clock->advance(2);
  }
  EXPECT_NE(out.str().find("help                    this list"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("no element b7"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("unknown command 'frobnicate'"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("> "), std::string::npos) << out.str();
  setScheduler(previous);
}

}  // namespace
}  // namespace app::test

namespace app::test {
using namespace ::platform;
namespace {

// The card-payment sheet lies on the window over the page that started the payment; only its
// own buttons answer it. Back (Escape in the window) and home under it do nothing and say so: the
// page stays and the payment is not answered (a "cancel" would tell the page the top-up failed).
TEST_F(ShellTest, BackAndHomeUnderThePaymentSheetDoNothing) {
  auto topUp = std::make_shared<ViewController>();
  topUp->setTitle("充值");
  std::vector<std::string> answers;
  CardPaymentSheetPlugin plugin([](const std::string&, std::function<void(bool)>) {});
  mainQueue().async([&] {
    page_->navigationController()->pushViewController(topUp, false);
    plugin.startPay("201612140001", "01", topUp, [&](const std::string& word) { answers.push_back(word); });
  });
  const std::string out = drive("wait 0.1\nback\nhome\nwait 0.5\n");
  EXPECT_NE(out.find("a payment sheet is showing: answer it with one of its buttons"), std::string::npos) << out;
  EXPECT_EQ(page_->navigationController()->topViewController(), topUp) << out;
  EXPECT_TRUE(answers.empty()) << out;
  EXPECT_NE(screenAt(out, 2).find("确认付款"), std::string::npos) << out;

  // Its own cancel button answers it; back then goes back again.
  // (The page's back button stands behind the sheet, out of reach: the sheet's own are b1 and b2.)
  const std::string after = drive("tap b2\nwait 0.1\nback\nwait 0.5\n");
  EXPECT_EQ(answers, std::vector<std::string>{"cancel"}) << after;
  EXPECT_EQ(page_->navigationController()->topViewController(), page_) << after;
}

// Back typed right after a tap whose page is still to come (a button that plays its press, then
// presents its page) or is still sliding in goes back from that page once it has arrived: one
// page, one bar, no "no page" message, nothing left presented.
TEST_F(ShellTest, BackRightAfterATapActsOnThePageTheTapOpens) {
  auto detail = std::make_shared<ViewController>();
  detail->setTitle("选车");
  mainQueue().async([&] {
    auto button = makeView<Button>(Rect::make(20, 340, 280, 44));
    button->setTitle("选车", ControlState::Normal);
    button->addTarget(this, ControlEventTouchUpInside, [this, detail](Control&) {
      View::animate(0.3, [] {}, [this, detail](bool) { page_->presentViewController(NavigationController::make(detail), true); });
    });
    page_->view()->addSubview(button);
  });
  const std::string out = drive("tap b3\nback\nwait 1\n");
  EXPECT_EQ(out.find("there is no page to go back from"), std::string::npos) << out;
  EXPECT_EQ(page_->presentedViewController(), nullptr) << out;
  EXPECT_FALSE(detail->view()->window()) << out;
  EXPECT_EQ(page_->navigationController()->viewControllers().size(), 1u) << out;
  const std::string last = screenAt(out, 3);
  EXPECT_NE(last.find("== 出价 =="), std::string::npos) << out;
  EXPECT_EQ(last.find("== 选车 =="), std::string::npos) << out;
}

}  // namespace
}  // namespace app::test
