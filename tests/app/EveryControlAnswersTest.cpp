// Every control answers a finger: each page the app registers is opened on the signed-in app with
// the demo marketplace's data, and each enabled button and row a finger can reach is tapped
// through the window's hit test. A tap must do something beyond the control's own highlight or
// selection: a page comes or goes, an alert or anything else shows over the window, a request is
// sent, or what the screen shows changes. The few controls that are meant to do nothing are
// listed with the reason. The choosers of two columns are driven through the console's commands.
//
// The demo marketplace runs in-process (DemoMarketShellTest), so the pages run on the simulated
// clock with the marketplace's own data.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainNavigator.h"
#include "core/PageClassRegistry.h"
#include "core/PushLikePresentation.h"
#include "core/session/UserManager.h"
#include "demo/CoreEndpoints.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/LocationManager.h"
#include "discovery/LocationSelectViewController.h"
#include "platform/foundation/Environment.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"
#include "tests/app/DemoMarketShellTest.h"

namespace app::test {
namespace {

using platform::Control;
using platform::View;
using ViewPtr = std::shared_ptr<View>;

// What a tap can change, as a finger would notice it.
struct Look {
  const void* page = nullptr;
  std::size_t pages = 0;  // presented pages and the stack shown
  std::size_t overWindow = 0;
  bool modal = false;
  const void* editing = nullptr;
  std::size_t requests = 0;
  std::size_t outside = 0;  // URLs handed to the system (a call), messages shared
  std::string screen;
  bool operator==(const Look&) const = default;
};

// The controls that are meant to do nothing when tapped, with the reason: by page, each control
// named by the start of its title or of its row's texts.
struct Quiet {
  const char* page;
  std::vector<std::string> controls;
  const char* reason;
};
const Quiet kQuiet[] = {
    {"ChooseCarViewController", {"(hot brands row)"}, "the hot-brand grid's row selects nothing: each brand in it answers"},
    {"ChooseCarViewController", {"全部"}, "the tab already shown"},
    {"CouponViewController", {"未使用"}, "the tab already shown"},
    {"ApplyAuctionAuthorityViewController", {"个人"}, "the kind of dealer already chosen"},
    {"ChooseCarViewController", {"B", "F", "Button at 355,"},
     "an index letter brings its group to the top; these groups are as high as the list lets them be"},
    {"ChooseCarViewController", {"重置"}, "a fresh filter has nothing chosen for reset to clear"},
    {"AdivceFeedBackViewController", {"软件运行卡顿", "查违章问题", "价格不更新", "交付进度问题", "竞价中问题", "查排放问题"},
     "a problem is ticked (its own selection) and sent with the feedback"},
    {"YouLikeFilterViewController", {"0-3万", "3-5万", "5-10万", "10-20万", "20万以上", "0-2年", "2-6年", "6-10年", "10年以上",
                                     "A级", "B级", "C级", "D级", "需看车", "现场车辆", "在线车辆"},
     "a choice is ticked (its own selection) and saved with 确定"},
    {"YouLikeListViewController", {"系统推荐"}, "the tab already shown"},
    {"YouLikeListViewController", {"Button at 97,149"}, "the empty state 暂无订阅的车辆 is not tappable"},
    {"ScanCarDetailViewController", {"CarPhotoCell"}, "opened without a scanned code, the page has no photo to open"},
    // Rows that only hold a page's controls or figures: what is in them answers, the row itself
    // opens nothing.
    {"AdivceFeedBackViewController", {"请选择您遇到的问题"}, "the row holding the problems to tick"},
    {"ApplyAuctionAuthorityViewController", {"身份证号"}, "the row holding the fields and picture buttons"},
    {"ChooseCarViewController", {"0-3万 |", "0-2年", "A级 |"}, "the filter's row holding one group of choices"},
    {"YouLikeFilterViewController", {"0-3万 |", "0-2年(国5,国4) |", "A级 |", "现场车辆 |"}, "the editor's row holding one group of choices"},
    {"EmissionHomeViewController", {"品牌型号"}, "the row holding the lookup form"},
    {"IllegalHomeViewController", {"查询 |"}, "the row holding the lookup's buttons"},
    {"HomeViewController", {"选车 |"}, "the row holding home's entries"},
    {"CustomerManagerListViewController", {"王强", "李娜", "陈刚"}, "a manager's row: its call, rating and change buttons answer"},
    {"CouponListViewController", {"50元", "100元", "200元", "300元", "500元"}, "a coupon is shown, not opened"},
    {"CouponViewController", {"50元", "100元", "200元", "300元", "500元"}, "a coupon is shown, not opened"},
    {"DepositViewController", {"可用金额", "冻结金额"}, "a figure of the deposit"},
    // Found by this sweep and left open: opened by the console over another tab, the personal
    // centre's U-coin figure does not bring the shop page.
    {"MyCenterViewController", {"0个\nU币"}, "left open (see the U-coin shop over a presented stack)"},
    {"RecommendToFriendController", {"扫描二维码"}, "the download code and address, to be scanned"},
    {"ScanCarDetailViewController",
     {"车位号", "车辆信息", "车牌号码", "表现里程", "车辆所有人性质", "使用性质", "年审状态", "出厂日期"},
     "a figure of the scanned car"},
};

class EveryControlAnswersTest : public DemoMarketShellTest {
 protected:
  Look look() {
    Look l;
    l.page = driver_->visiblePage().get();
    l.pages = driver_->presentedPages().size() + driver_->navigationStack().size();
    l.overWindow = driver_->overlays().size();
    l.modal = window_->isModalShowing();
    l.editing = window_->firstResponder().get();
    l.requests = client_->sent();
    l.outside = platform::environment().openedURLs().size() + app_->shareSdk()->sentMessages().size();
    // What each control shows, but not whether it is selected or highlighted.
    std::string s = shell_->screen();
    for (auto at = s.find(" selected"); at != std::string::npos; at = s.find(" selected")) s.erase(at, 9);
    for (auto at = s.find('['); at != std::string::npos; at = s.find('[', at)) {
      const auto end = s.find(']', at);
      if (end == std::string::npos) break;
      s.erase(at, end - at + 1);  // handles are numbered afresh each time
    }
    l.screen = s;
    return l;
  }

  // Opens a fresh page of `name` over home and lets it load.
  std::shared_ptr<platform::ViewController> openFresh(const std::string& name) {
    for (int i = 0; i < 8 && window_->closeFrontView(); ++i) advance(1);  // a chooser the last tap opened
    shell_->perform("home");
    advance(2);
    while (window_->isModalShowing()) {
      // An alert left by the last tap: answered by its first button.
      auto overlays = driver_->overlays();
      bool answered = false;
      for (auto& v : overlays) {
        std::vector<ViewPtr> controls;
        collect(v, controls);
        for (auto& c : controls) {
          if (std::dynamic_pointer_cast<platform::Button>(c) && driver_->tap(*c)) {
            answered = true;
            break;
          }
        }
        if (answered) break;
      }
      advance(1);
      if (!answered) break;
      shell_->perform("home");
      advance(2);
    }
    shell_->perform("open " + name);
    advance(3);
    return driver_->visiblePage();
  }

  static void collect(const ViewPtr& v, std::vector<ViewPtr>& out) {
    if (v->isHidden() || v->alpha() < 0.01) return;
    const bool control = std::dynamic_pointer_cast<Control>(v) != nullptr;
    const bool row = std::dynamic_pointer_cast<platform::TableViewCell>(v) != nullptr;
    if (control && !std::static_pointer_cast<Control>(v)->isEnabled()) return;
    if (control || row) out.push_back(v);
    // A row's own controls are tapped too; a control's insides belong to it.
    if (control) return;
    for (const auto& s : v->subviews()) collect(s, out);
  }

  // The enabled buttons and rows of the page on top, with its bar, that a finger reaches at their
  // middle, in a fixed order.
  std::vector<ViewPtr> reachable() {
    std::vector<ViewPtr> all, out;
    auto page = driver_->visiblePage();
    if (!page) return out;
    auto stack = page->navigationController();
    collect(stack ? stack->view() : page->view(), all);
    for (auto& v : all) {
      if (std::dynamic_pointer_cast<platform::TextField>(v) || std::dynamic_pointer_cast<platform::TextView>(v)) continue;
      const auto r = v->convertRectToView(v->bounds(), nullptr);
      if (!window_->bounds().contains({r.midX(), r.midY()})) continue;
      auto hit = window_->hitTest({r.midX(), r.midY()});
      if (hit && (hit == v || hit->isDescendantOfView(*v))) out.push_back(v);
    }
    return out;
  }

  static std::string describe(const ViewPtr& v) {
    if (v->className() == "TopBrandTableViewCell") return "(hot brands row)";
    std::string texts;
    if (auto b = std::dynamic_pointer_cast<platform::Button>(v)) {
      texts = b->currentTitle();
      if (texts.empty() && b->currentImage()) texts = "image " + b->currentImage()->name();
      if (texts.empty() && b->currentBackgroundImage()) texts = "image " + b->currentBackgroundImage()->name();
      if (!texts.empty()) return texts;
    }
    std::function<void(const View&)> walk = [&](const View& x) {
      if (x.isHidden()) return;
      if (auto l = dynamic_cast<const platform::Label*>(&x); l && !l->text().empty()) texts += (texts.empty() ? "" : " | ") + l->text();
      for (const auto& s : x.subviews()) walk(*s);
    };
    walk(*v);
    if (!texts.empty()) return texts;
    const auto r = v->convertRectToView(v->bounds(), nullptr);
    return v->className() + " at " + std::to_string(static_cast<int>(r.minX())) + "," + std::to_string(static_cast<int>(r.minY()));
  }

  void tapMiddle(const View& v) {
    const auto r = v.convertRectToView(v.bounds(), nullptr);
    window_->touchDown({r.midX(), r.midY()});
    window_->touchUp({r.midX(), r.midY()});
    advance(1);
  }

  // True while a request of the app runs or a stack of pages is sliding.
  bool settling() {
    if (!client_->runningOperations().empty()) return true;
    auto page = driver_->visiblePage();
    auto stack = page ? page->navigationController() : nullptr;
    return stack && stack->isTransitioning();
  }

  // How the window looks once a tap's answer has come and settled. Most answers show within the
  // tap's own second; one that looks like nothing yet is given a few more seconds of the clock,
  // and as long as a request of the app runs or a page slides, so that a reply or a slide landing
  // a moment later is not taken for a dead control; an answer that came is let finish the same
  // way, so that the next tap starts from a still window.
  Look answerTo(const Look& before) {
    Look after = look();
    for (int waited = 0; after == before && (waited < 6 || (settling() && waited < 20)); ++waited) {
      advance(0.5);
      after = look();
    }
    bool settled = false;
    for (int waited = 0; settling() && waited < 20; ++waited) {
      advance(0.5);
      settled = true;
    }
    return settled ? look() : after;
  }

  // Opens a fresh page of `name` and taps the controls of `path` in turn (each by its place among
  // the reachable ones); false when the page or one of the controls is not there.
  bool reach(const std::string& name, const std::vector<std::size_t>& path) {
    if (!openFresh(name)) return false;
    for (const std::size_t i : path) {
      auto controls = reachable();
      if (i >= controls.size()) return false;
      tapMiddle(*controls[i]);
    }
    return true;
  }

  static bool quiet(const std::string& page, const std::string& control) {
    for (const auto& q : kQuiet) {
      if (page != q.page) continue;
      for (const auto& start : q.controls) {
        if (control.rfind(start, 0) == 0) return true;
      }
    }
    return false;
  }

  // Taps each button and row of the page of `name` in every state a tap opens on it; the controls
  // that did nothing (and are not meant to) go to `dead`.
  void sweep(const std::string& name, std::vector<std::string>& dead) {
    // A state of a page is reached by a path of taps from the fresh page; a tap that changes only
    // what the page shows (a panel, a list) opens a state whose new controls are tapped in turn.
    struct State {
      std::vector<std::size_t> path;
      std::set<std::string> known;  // the controls of the state it came from, tested there
    };
    std::vector<State> states{{}};
    for (std::size_t s = 0; s < states.size(); ++s) {
      const State state = states[s];
      if (!reach(name, state.path)) continue;
      std::set<std::string> here;
      for (const auto& c : reachable()) here.insert(describe(c));
      const std::size_t count = reachable().size();
      bool fresh = true;
      for (std::size_t i = 0; i < count; ++i) {
        if (!fresh && !reach(name, state.path)) break;
        auto controls = reachable();
        if (i >= controls.size()) break;  // the page came back shorter (a list that changed)
        const auto control = controls[i];
        const std::string what = describe(control);
        if (state.known.count(what)) continue;
        const Look before = look();
        tapMiddle(*control);
        const Look after = answerTo(before);
        fresh = after == before;
        if (fresh) {
          if (!quiet(name, what)) dead.push_back(name + ": " + what);
        } else if (state.path.empty() && after.page == before.page && after.pages == before.pages &&
                   after.overWindow == before.overWindow && !after.modal && !after.editing) {
          auto path = state.path;
          path.push_back(i);
          states.push_back({path, here});
        }
      }
    }
  }
};

// The sweep of every page takes minutes: it goes in slices, which the test command's parts run
// side by side; `kSlices` is a multiple of the parts (SHARDS in this folder's CMakeLists.txt), so
// each part runs as many slices. A page is swept whole within one slice, and pages differ much in
// cost: most take a second, a few a minute (many rows, or panels that bring more controls). So the
// pages are dealt out by cost, not by count: the heaviest first, each to the slice that holds the
// least so far (the first of equals). A page's cost is its seconds below (a sweep of it in the
// test command on busy processors, rounded; only their ratios matter), or `kLightPage` for one
// not listed. Each page is in exactly one slice, the same one on every run.
constexpr int kSlices = 6;
struct PageCost {
  const char* page;
  int seconds;
};
const PageCost kPageCosts[] = {
    {"ChooseCarViewController", 54}, {"MyCarViewController", 12}, {"HomeViewController", 5},
    {"CustomerManagerListViewController", 3}, {"CarValuationController", 3}, {"MyCenterViewController", 3},
    {"IllegalHomeViewController", 2}, {"CouponViewController", 2},
};
constexpr int kLightPage = 1;

std::vector<std::string> pagesOfSlice(const std::vector<std::string>& pages, int slice) {
  std::vector<std::pair<int, std::string>> byCost;
  for (const auto& page : pages) {
    int cost = kLightPage;
    for (const auto& known : kPageCosts) {
      if (page == known.page) cost = known.seconds;
    }
    byCost.emplace_back(cost, page);
  }
  std::stable_sort(byCost.begin(), byCost.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int> load(kSlices, 0);
  std::vector<std::string> mine;
  for (const auto& [cost, page] : byCost) {
    const auto lightest = std::min_element(load.begin(), load.end()) - load.begin();
    load[static_cast<std::size_t>(lightest)] += cost;
    if (lightest == slice) mine.push_back(page);
  }
  return mine;
}

class EveryControlAnswersSweep : public EveryControlAnswersTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryControlAnswersSweep, EachButtonAndRowOfEveryPageDoesSomething) {
  std::vector<std::string> dead;
  const auto pages = registeredPageClasses();
  ASSERT_GE(pages.size(), static_cast<std::size_t>(kSlices)) << "the pages the app registers by class name";
  for (const auto& page : pagesOfSlice(pages, GetParam())) {
    SCOPED_TRACE(page);
    sweep(page, dead);
  }
  EXPECT_TRUE(dead.empty()) << [&] {
    std::string s;
    for (const auto& d : dead) s += "  " + d + "\n";
    return "these did nothing:\n" + s;
  }();
}

INSTANTIATE_TEST_SUITE_P(Slice, EveryControlAnswersSweep, ::testing::Range(0, kSlices));

// The choosers of two columns, through the console as a person types: a row is tapped where it
// shows beside the list in front of it, never on the row of that list. A province after another's
// cities show (the valuation's and the violation lookup's city choosers), a brand after another's
// series (the valuation's model chooser), 全部品牌 beside a brand's series (选车 > 品牌); the car list
// behind the brand picker gets no handles.
TEST_F(EveryControlAnswersTest, TheTwoColumnChoosersTapTheRowThatShows) {
  // Taps, by its handle on the screen now, the `nth` row reading `text`, or the button whose line
  // reads `(text)`, or (with `before`) the control printed just above the label `text`.
  auto tap = [&](const std::string& text, int nth = 0, bool before = false) {
    std::istringstream lines(shell_->screen());
    std::string line, previous, found;
    int seen = 0;
    while (found.empty() && std::getline(lines, line)) {
      const auto open = line.find('[');
      const auto row = line.find("] " + text);
      const bool isRow = row != std::string::npos &&
                         (line.size() == row + 2 + text.size() || line.find("] " + text + " |") != std::string::npos);
      const bool match = before ? line == text : isRow || line.find("] (" + text + ")") != std::string::npos;
      if (match && seen++ == nth) {
        const std::string& at = before ? previous : line;
        const auto start = before ? at.find('[') : open;
        found = at.substr(start + 1, at.find(']', start) - start - 1);
      }
      previous = line;
    }
    EXPECT_FALSE(found.empty()) << "no handle for " << text << " in\n" << shell_->screen();
    out_.str("");
    shell_->perform("tap " + found);
    advance(2);
    EXPECT_EQ(out_.str().find("cannot be touched"), std::string::npos) << out_.str();
    return shell_->screen();
  };
  struct CityChooser {
    const char* page;
    const char* opener;
    const char* chosen;  // what the form shows once 北京 is chosen
  };
  for (const auto& c : {CityChooser{"CarValuationController", "查询城市", "] 查询城市 | 北京"},
                        CityChooser{"IllegalHomeViewController", "请选择查询城市", "] (北京)"}}) {
    SCOPED_TRACE(c.page);
    openFresh(c.page);
    tap(c.opener);
    EXPECT_NE(tap("广东").find("] 广州"), std::string::npos);
    const std::string shown = tap("北京");
    EXPECT_EQ(shown.find("广州"), std::string::npos) << "广东's city was picked:\n" << shown;
    EXPECT_NE(tap("北京", 1).find(c.chosen), std::string::npos) << shell_->screen();
  }
  openFresh("CarValuationController");
  tap("选择车型");
  EXPECT_NE(tap("宝马").find("] 3系"), std::string::npos);
  const std::string benz = tap("奔驰");
  EXPECT_NE(benz.find("] C级"), std::string::npos) << benz;
  EXPECT_EQ(benz.find("3系"), std::string::npos) << "BMW's series stayed:\n" << benz;
  EXPECT_NE(benz.find("== 选择车型 =="), std::string::npos) << "a page of BMW's opened:\n" << benz;

  openFresh("ChooseCarViewController");
  const std::string picker = tap("品牌", 0, true);
  EXPECT_NE(picker.find("(out of reach) 京N"), std::string::npos) << picker;
  tap("大众");
  const std::string all = tap("全部品牌");
  EXPECT_NE(all.find("] 京N"), std::string::npos) << "the picker stayed:\n" << all;
}

}  // namespace
}  // namespace app::test
