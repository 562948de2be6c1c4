// Pull-down reload and load-more on a real table in a window, driven by drags on the simulated
// clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ListDriver.h"
#include "platform/ui/TableView.h"
#include "tests/ui/UiComponentsFixture.h"
#include "ui/ScrollViewRefresh.h"

namespace app::test {
namespace {

using platform::ListDriver;
using platform::TableView;

// Twenty rows make 880 points of content, which is where the tests expect the footer to start.
constexpr double kRow = 44;

// The row count is public so that a test can change it and call reloadData() to stand for a longer
// page of results.
class Rows : public platform::TableViewDataSource {
 public:
  explicit Rows(int n) : n_(n) {}
  int numberOfRowsInSection(TableView&, int) override { return n_; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(TableView& t, platform::IndexPath path) override {
    // The identifier must match the one placeList() registers.
    auto cell = t.dequeueReusableCellWithIdentifier("row", path);
    cell->textLabel()->setText("车源 " + std::to_string(path.row));
    return cell;
  }
  int n_;
};

// Holds one list with its callback counters. The page view between window and table lets a test
// take the page off the window while the table keeps its superview, a difference the delayed end
// depends on.
class RefreshControlTest : public UiComponentsTest {
 protected:
  // A page view in the window holding a full-screen list of `rows` rows.
  void placeList(int rows) {
    page_ = platform::makeView<platform::View>(platform::screenBounds());
    window_->addSubview(page_);
    table_ = platform::makeView<TableView>(platform::screenBounds());
    rows_ = std::make_shared<Rows>(rows);
    table_->registerClass("row");
    table_->setRowHeight(kRow);
    table_->setDataSource(rows_);
    page_->addSubview(table_);
  }

  // A page view holding a full-screen list of `rows` rows with `topInset` above them.
  void makeList(int rows = 20, double topInset = 0, bool withReload = true, bool withLoadMore = true) {
    placeList(rows);
    table_->setContentInset({topInset, 0, 0, 0});
    // Minus the inset is the resting offset, with the first row just below the inset. Both are set
    // before the handler is added, so the header's 60 points come on top of this inset.
    table_->setContentOffset({0, -topInset});
    // A callback left empty counts as missing, which switches its gesture off.
    std::function<void()> reload, more;
    if (withReload) reload = [this] { ++reloads_; };
    if (withLoadMore) more = [this] { ++loadMores_; };
    addPullToRefreshHandler(*table_, reload, more);
    // Loading the rows changes the content size, and that change places the footer and makes room
    // for it. The second that follows lets the animations finish.
    table_->reloadData();
    advance(1);
  }
  // Looked up from the table on each call, so after a handler is added again this gives the new
  // control.
  std::shared_ptr<LumoRefreshControl> control() { return refreshControl(*table_); }
  std::shared_ptr<LumoLoadMoreView> footer() { return control()->loadMoreView(); }
  std::string footerTitle() { return footer()->loadMoreButton()->currentTitle(); }
  std::string headerLine() { return control()->wheelContainerView()->stateLabel()->text(); }
  bool wheelTurning() {
    return control()->wheelContainerView()->wheelView()->wheel()->layer().hasAnimation("animation");
  }
  // Pulls the list down by `points` and lets go; the release bounce runs out.
  void pull(double points) {
    ASSERT_TRUE(ListDriver::drag(*table_, 0, points));
    advance(1);
  }
  void pastEnd(double points) {
    ASSERT_TRUE(ListDriver::scrollPastEnd(*table_, points));
    advance(1);
  }
  void tapFooter() {
    auto button = footer()->loadMoreButton();
    tap(button->convertPointToView({button->bounds().midX(), button->bounds().midY()}, nullptr));
  }
  // The first page's reply arrives: the page fills the list and ends the reload.
  void endReloadNow() {
    table_->reloadData();
    // False closes the header now; endPullDownRefreshing() waits a second first.
    endPullDownRefreshingWithDelay(*table_, false);
    advance(1);
  }

  std::shared_ptr<platform::View> page_;
  std::shared_ptr<TableView> table_;
  std::shared_ptr<Rows> rows_;
  int reloads_ = 0;
  int loadMores_ = 0;
};

TEST_F(RefreshControlTest, PullPastThresholdReloadsOnceAndHoldsHeaderOpenUntilEnd) {
  makeList();
  pull(90);
  // The callback has run once by the time the bounce is over, and the header stays open because
  // nothing has ended the reload yet.
  EXPECT_EQ(reloads_, 1);
  EXPECT_EQ(control()->refreshState(), LumoRefreshStateLoading);
  EXPECT_TRUE(control()->pullDownRefreshing());
  // The open header is kept in view by 60 points of extra top inset, so the list's resting offset
  // becomes -60.
  EXPECT_EQ(table_->contentInset().top, 60);
  EXPECT_EQ(table_->contentOffset().y, -60);  // the bounce rests on the open header
  EXPECT_EQ(headerLine(), "正在刷新...");
  EXPECT_TRUE(wheelTurning());

  // Moving the list while the reload runs starts nothing more.
  pull(40);
  pull(-30);
  EXPECT_EQ(reloads_, 1);

  endReloadNow();
  EXPECT_EQ(control()->refreshState(), LumoRefreshStateNormal);
  EXPECT_EQ(table_->contentInset().top, 0);
  EXPECT_EQ(table_->contentOffset().y, 0);
  EXPECT_EQ(headerLine(), "下拉刷新");
  EXPECT_FALSE(wheelTurning());

  // A second full pull shows that ending the reload made the control ready for another one.
  pull(90);
  EXPECT_EQ(reloads_, 2);
}

// A pull past the threshold reloads whenever no reload runs, however soon after the list's first
// page: while the header still closes from the first reload, while the list makes room for its
// footer, or in one move from rest. The finger holds past the threshold across the moment those
// closing animations end, then lets go.
TEST_F(RefreshControlTest, APullPastTheThresholdReloadsRightAfterTheFirstPage) {
  // One starting situation: firstPage builds a new list and returns at the moment the drag should
  // begin, with closing animations possibly still running.
  struct Case {
    const char* name;
    std::function<void()> firstPage;
    std::vector<double> travel;  // the finger's moves, from the start of the drag
  };
  const Case cases[] = {
      {"the header closing after the first reload",
       [this] {
         makeList();
         startPullDownRefreshing(*table_);
         advance(1);
         // Starting the reload already ran the callback once, so the count is cleared to leave
         // only what the drag causes. The clock is not advanced after the end call, which leaves
         // the header closing.
         reloads_ = 0;
         table_->reloadData();
         endPullDownRefreshingWithDelay(*table_, false);
       },
       {30, 90}},
      {"the list making room for its footer",
       [this] {
         // makeList() would advance the clock by a second and let the footer's animation finish,
         // so the list is set up by hand.
         placeList(20);
         addPullToRefreshHandler(*table_, [this] { ++reloads_; }, [this] { ++loadMores_; });
         table_->reloadData();
       },
       {30, 90}},
      {"one move from rest", [this] { makeList(); }, {90}},
  };
  // The drag starts right away, or 0.1 or 0.25 seconds into the closing; the 0.4 seconds held
  // below then outlast it.
  for (const double after : {0.0, 0.1, 0.25}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(after) + " s after");
      // Each pass puts a new page in the same window, so the last one has to go first.
      if (page_) page_->removeFromSuperview();
      reloads_ = 0;
      c.firstPage();
      advance(after);
      ASSERT_TRUE(table_->beginDragging());
      // Travel is the total since the drag began, so {30, 90} ends at 90 points, not 120.
      for (const double travel : c.travel) table_->dragBy(0, travel);
      advance(0.4);  // held past the threshold
      EXPECT_EQ(headerLine(), "松开后刷新");
      table_->endDragging();
      advance(1);
      // Exactly one: a closing animation that ends under the finger must neither swallow the
      // reload nor cause a second.
      EXPECT_EQ(reloads_, 1);
      EXPECT_EQ(control()->refreshState(), LumoRefreshStateLoading);
      EXPECT_EQ(headerLine(), "正在刷新...");
    }
  }
}

TEST_F(RefreshControlTest, ThresholdIsSixtyPointsBeyondTheListsTopInset) {
  const struct {
    double topInset, pull;
    // A list with a 64-point inset rests at offset -64, which is already beyond -60. The 55-point
    // case would therefore reload if the threshold were counted from offset zero instead of from
    // the inset.
    bool reloads;
  } cases[] = {{0, 50, false}, {0, 70, true}, {64, 55, false}, {64, 70, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "inset " << c.topInset << " pull " << c.pull);
    reloads_ = 0;
    if (page_) page_->removeFromSuperview();
    makeList(20, c.topInset);
    pull(c.pull);
    EXPECT_EQ(reloads_, c.reloads ? 1 : 0);
    // While loading, the header's 60 points add to the list's own inset: 64 + 60 = 124.
    EXPECT_EQ(table_->contentInset().top, c.topInset + (c.reloads ? 60 : 0));
    // A pull that falls short leaves the state at Stopped even after the bounce; it does not go
    // back to Normal.
    EXPECT_EQ(control()->refreshState(), c.reloads ? LumoRefreshStateLoading : LumoRefreshStateStopped);
  }
}

TEST_F(RefreshControlTest, WheelFollowsThePullFromTwentyPointsAndStopsAtForty) {
  makeList();
  const struct {
    double offset, wheelOffset;
  } cases[] = {{-10, 0}, {-20, 0}, {-45, 25}, {-59, 39}, {-60, 40}, {-200, 40}};
  auto wheel = control()->wheelContainerView()->wheelView();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    wheel->setOffsetY(0);
    // The offset is set without a drag, so the wheel is shown to follow the list's position and
    // not the finger.
    table_->setContentOffset({0, c.offset});
    EXPECT_DOUBLE_EQ(wheel->offsetY(), c.wheelOffset);
  }
}

TEST_F(RefreshControlTest, LoadMoreByLongPullOrByTappingTheFooterMessage) {
  makeList();
  // The content size change put the footer under the last row and made room for it.
  EXPECT_EQ(footer()->frame().minY(), 20 * kRow);
  EXPECT_EQ(table_->contentInset().bottom, 50);
  EXPECT_TRUE(footer()->isHidden());

  // The long pull loads at once, without a tap. The footer is hidden until then.
  pastEnd(30);  // more than 125 points past the end at the peak
  EXPECT_EQ(loadMores_, 1);
  EXPECT_FALSE(footer()->isHidden());
  EXPECT_EQ(footerTitle(), "正在载入");
  pastEnd(30);
  EXPECT_EQ(loadMores_, 1);  // one at a time

  endLoadMoreRefreshing(*table_);
  EXPECT_TRUE(footer()->isHidden());
  EXPECT_EQ(control()->refreshState(), LumoRefreshStateNormal);

  // More rows arrive only after the load has ended, and the footer must move down to 40 * 44 =
  // 1760.
  rows_->n_ = 40;
  table_->reloadData();
  EXPECT_EQ(footer()->frame().minY(), 40 * kRow);
  pastEnd(0);  // resting at the end: between 50 and 125 points past it
  // In this middle range nothing loads by itself; the footer only offers its button, and the tap
  // below starts the load.
  EXPECT_EQ(loadMores_, 1);
  EXPECT_FALSE(footer()->isHidden());
  EXPECT_EQ(footerTitle(), "显示更多");
  tapFooter();
  EXPECT_EQ(loadMores_, 2);
  EXPECT_EQ(footerTitle(), "正在载入");
}

TEST_F(RefreshControlTest, NoMoreDataStopsLoadMoreUntilAPullDownReload) {
  makeList();
  endLoadMoreDataOverWithMessage(*table_, "没有更多数据");
  // The message is set as the button's title, yet the footer stays hidden.
  EXPECT_TRUE(footer()->isHidden());
  EXPECT_EQ(footerTitle(), "没有更多数据");
  pastEnd(30);
  EXPECT_EQ(loadMores_, 0);
  rows_->n_ = 30;
  table_->reloadData();
  // Thirty rows end at 1320, but the footer stays at 880 because no more data is expected.
  EXPECT_EQ(footer()->frame().minY(), 20 * kRow);  // no longer follows the content

  // The list was left at its end, so it goes back to the top for the pull to open the header.
  table_->setContentOffset({0, 0});
  pull(90);
  EXPECT_EQ(reloads_, 1);
  // The flag is cleared when the reload starts, before any reply arrives.
  EXPECT_FALSE(control()->noMoreDataForLoaded());
  endReloadNow();
  pastEnd(30);
  EXPECT_EQ(loadMores_, 1);
}

TEST_F(RefreshControlTest, ResetLoadMoreDataOverClearsTheFlag) {
  makeList();
  endLoadMoreDataOverWithMessage(*table_, "没有更多数据");
  // Clears the flag without a pull-down reload, and the next long pull loads again.
  resetLoadMoreDataOver(*table_);
  pastEnd(30);
  EXPECT_EQ(loadMores_, 1);
}

TEST_F(RefreshControlTest, ReloadAndLoadMoreExcludeEachOther) {
  makeList();
  // Brings up the footer's button first, so that the tap during the reload below has something to
  // aim at.
  pastEnd(0);
  EXPECT_EQ(footerTitle(), "显示更多");
  table_->setContentOffset({0, 0});
  pull(90);
  ASSERT_EQ(reloads_, 1);
  // Neither the long pull nor the tap may start a load while the reload runs.
  pastEnd(30);
  tapFooter();
  EXPECT_EQ(loadMores_, 0);
  endReloadNow();

  pastEnd(30);
  ASSERT_EQ(loadMores_, 1);
  // The list is near its end, so the drag must cover the whole offset back to the top and then 90
  // points more to pass the threshold. Only the running load holds the reload back.
  ListDriver::drag(*table_, 0, table_->contentOffset().y + 90);
  advance(1);
  EXPECT_EQ(reloads_, 1);
  // With the load ended, the same pull from the top reloads again.
  endLoadMoreRefreshing(*table_);
  table_->setContentOffset({0, 0});
  pull(90);
  EXPECT_EQ(reloads_, 2);
}

TEST_F(RefreshControlTest, DelayedEndClosesTheHeaderOneSecondLater) {
  makeList();
  pull(90);
  endPullDownRefreshing(*table_);
  // The end waits one second: at 0.9 the reload still runs, at 1.1 the header is closing and the
  // state is Stopped, and at 1.4 it is Normal with the inset gone.
  advance(0.9);
  EXPECT_EQ(control()->refreshState(), LumoRefreshStateLoading);
  advance(0.2);
  EXPECT_EQ(control()->refreshState(), LumoRefreshStateStopped);
  advance(0.3);
  EXPECT_EQ(control()->refreshState(), LumoRefreshStateNormal);
  EXPECT_EQ(table_->contentInset().top, 0);
}

TEST_F(RefreshControlTest, DelayedEndIsCancelledOnlyWhenTheListLeavesItsSuperview) {
  makeList();
  pull(90);
  endPullDownRefreshing(*table_);
  // The local hides the method of the same name, hence this->. Holding the pointer keeps the
  // control available while the list is moved about.
  auto control = this->control();
  table_->removeFromSuperview();
  // The scheduled end is dropped as soon as the list leaves, not when its time comes.
  EXPECT_EQ(platform::mainRunLoop().pendingPerformCount(), 0u);
  advance(2);
  // Since the end was dropped, the reload still counts as running two seconds later.
  EXPECT_TRUE(control->pullDownRefreshing());

  // The page leaving the window (covered by another page) keeps the list in its superview: the
  // reload still ends.
  page_->addSubview(table_);
  // The first end was cancelled, so a new one must be scheduled before the page goes.
  endPullDownRefreshing(*table_);
  page_->removeFromSuperview();
  advance(2);
  EXPECT_FALSE(control->pullDownRefreshing());
}

TEST_F(RefreshControlTest, EndsWithoutAStartChangeNothing) {
  makeList();
  // Three ends with nothing running, the second of them delayed, hence the two seconds before the
  // checks.
  endPullDownRefreshingWithDelay(*table_, false);
  endPullDownRefreshing(*table_);
  endLoadMoreRefreshing(*table_);
  advance(2);
  EXPECT_EQ(control()->refreshState(), LumoRefreshStateNormal);
  EXPECT_EQ(table_->contentInset().top, 0);
  EXPECT_EQ(reloads_ + loadMores_, 0);

  // A stray load-more end during a reload leaves the reload in charge.
  pull(90);
  endLoadMoreRefreshing(*table_);
  EXPECT_EQ(control()->refreshState(), LumoRefreshStateLoading);
  endReloadNow();
  endReloadNow();  // the header is closed already
  EXPECT_EQ(control()->refreshState(), LumoRefreshStateNormal);

  // A list that never got a control ignores every call.
  auto bare = platform::makeView<TableView>(platform::screenBounds());
  // Each function looks for a control and has to cope with finding none.
  startPullDownRefreshing(*bare);
  endPullDownRefreshing(*bare);
  endLoadMoreRefreshing(*bare);
  endLoadMoreDataOverWithMessage(*bare, "没有更多数据");
  resetLoadMoreDataOver(*bare);
  removeRefreshControl(*bare);
  EXPECT_EQ(refreshControl(*bare), nullptr);
}

TEST_F(RefreshControlTest, AMissingCallbackSwitchesItsGestureOff) {
  makeList(20, 0, true, false);
  // The footer view still exists, but it is not put into the list; the same goes for the header
  // below.
  EXPECT_FALSE(footer()->superview());
  pastEnd(30);
  EXPECT_EQ(loadMores_, 0);
  page_->removeFromSuperview();

  makeList(20, 0, false, true);
  EXPECT_FALSE(control()->wheelContainerView()->superview());
  pull(90);
  EXPECT_EQ(reloads_, 0);
}

TEST_F(RefreshControlTest, StartPullDownRefreshingOpensTheHeaderOnce) {
  makeList();
  startPullDownRefreshing(*table_);
  // The first call is still loading, so the second neither runs the callback nor adds another 60
  // points of inset.
  startPullDownRefreshing(*table_);
  EXPECT_EQ(reloads_, 1);
  EXPECT_EQ(table_->contentInset().top, 60);
  EXPECT_TRUE(wheelTurning());
}

TEST_F(RefreshControlTest, AddingAgainReplacesCallbacksAndControlAndRemoveReleasesIt) {
  makeList();
  // A weak pointer, so that the test itself does not keep the old control alive. It expires only
  // if replacing the control lets go of the last owner.
  std::weak_ptr<LumoRefreshControl> first = control();
  int other = 0;
  addPullToRefreshHandler(*table_, [&] { ++other; }, nullptr);
  EXPECT_TRUE(first.expired());
  int footers = 0, headers = 0;
  for (auto& v : table_->subviews()) {
    // A cast that succeeds adds one. No footer is left because no load-more callback was given,
    // and a single header shows that the first control took its own away.
    footers += std::dynamic_pointer_cast<LumoLoadMoreView>(v) != nullptr;
    headers += std::dynamic_pointer_cast<KDMRefreshWheelContainerView>(v) != nullptr;
  }
  EXPECT_EQ(footers, 0);
  EXPECT_EQ(headers, 1);
  pull(90);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(reloads_, 0);

  std::weak_ptr<LumoRefreshControl> second = control();
  // Leaves a delayed end waiting when the control is removed. The clock then runs past that
  // second, so a call left behind for the released control would come due here.
  endPullDownRefreshing(*table_);
  removeRefreshControl(*table_);
  EXPECT_TRUE(second.expired());
  EXPECT_EQ(refreshViewProperties(*table_), nullptr);
  advance(2);
}

// A list that answers only some questions: the control's own defaults fill in the rest.
class GeneralDelegate : public LumoRefreshControlDelegate {
 public:
  void beginPullDownRefreshing() override { ++reloads; }
  void beginLoadMoreRefreshing() override { ++loadMores; }
  // An empty answer leaves the choice to the control, which then shows the circle.
  std::optional<long> pullDownRefreshViewType() override { return kind; }
  std::optional<std::string> lastUpdateTimeString() override { return time; }
  int reloads = 0, loadMores = 0;
  std::optional<long> kind;
  std::optional<std::string> time;
};

// Builds the control directly on a delegate instead of through the table functions. Making the
// list and making the control are separate steps, so a test can set the delegate's answers before
// the control first asks. The inherited drag helpers still work because they act on the table
// alone.
class GeneralControlTest : public RefreshControlTest {
 protected:
  void makeGeneralList(int rows) {
    placeList(rows);
    delegate_ = std::make_shared<GeneralDelegate>();
  }
  void makeControl() {
    general_ = LumoRefreshControl::make(table_, delegate_);
    table_->reloadData();
    advance(1);
  }
  std::shared_ptr<GeneralDelegate> delegate_;
  std::shared_ptr<LumoRefreshControl> general_;
};

TEST_F(GeneralControlTest, HeaderLineFollowsEachStateOfAPull) {
  struct Case {
    const char* name;
    std::optional<long> kind;
    const char* idle;
    const char* pulling;
    const char* loading;
  };
  const Case cases[] = {
      {"circle, the default", std::nullopt, "下拉刷新", "释放立即刷新", "正在加载"},
      {"wheel", 3, "下拉刷新", "松开后刷新", "正在刷新..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (page_) page_->removeFromSuperview();
    makeGeneralList(20);
    delegate_->kind = c.kind;
    delegate_->time = "最后更新：今天 10:00";
    makeControl();
    // Reads the line from the header view that the case's kind puts in use.
    auto line = [&] {
      return c.kind ? general_->wheelContainerView()->stateLabel()->text()
                    : general_->refreshCircleContainerView()->stateLabel()->text();
    };
    ASSERT_TRUE(table_->beginDragging());
    // The finger's travel counts from the start of the drag.
    table_->dragBy(0, 40);
    EXPECT_EQ(general_->refreshState(), LumoRefreshStateStopped);
    EXPECT_EQ(line(), c.idle);
    table_->dragBy(0, 80);  // past the threshold
    EXPECT_EQ(general_->refreshState(), LumoRefreshStatePulling);
    EXPECT_EQ(line(), c.pulling);
    table_->dragBy(0, 40);  // back above it: a release here would not reload
    EXPECT_EQ(general_->refreshState(), LumoRefreshStateStopped);
    EXPECT_EQ(line(), c.idle);
    table_->dragBy(0, 80);
    EXPECT_EQ(line(), c.pulling);
    table_->endDragging();
    // Letting go past the threshold starts the reload at once, with no time passing on the clock.
    EXPECT_EQ(general_->refreshState(), LumoRefreshStateLoading);
    EXPECT_EQ(line(), c.loading);
    EXPECT_EQ(delegate_->reloads, 1);
    advance(1);
    // The time changes during the reload, so the label can show 10:01 only if the delegate is
    // asked again after the control was made.
    delegate_->time = "最后更新：今天 10:01";
    general_->endPullDownRefreshing();
    // The control's own end takes effect at once, without the one-second wait of the table
    // function.
    EXPECT_EQ(line(), c.idle);
    advance(1);
    EXPECT_EQ(general_->refreshState(), LumoRefreshStateNormal);
    // Read from the circle view in both cases: its time is kept up to date even when the wheel is
    // the kind chosen.
    EXPECT_EQ(general_->refreshCircleContainerView()->timeLabel()->text(), "最后更新：今天 10:01");
    table_->setContentOffset({0, 0});
  }
}

TEST_F(GeneralControlTest, FiveLoadMoresStartByThemselvesThenTheFooterWaitsForATap) {
  makeGeneralList(20);
  makeControl();
  // Here resting at the end is enough to start a load, unlike with the table functions, where the
  // footer asks for a tap. Going back to the top each time makes the next scroll a new arrival at
  // the end.
  for (int i = 1; i <= 5; ++i) {
    pastEnd(0);  // resting at the end: between 50 and 125 points past it
    EXPECT_EQ(delegate_->loadMores, i);
    general_->endLoadMoreRefresing();
    table_->setContentOffset({0, 0});
  }
  // The sixth arrival loads nothing and shows the button instead; a tap on it still loads.
  pastEnd(0);
  EXPECT_EQ(delegate_->loadMores, 5);
  EXPECT_FALSE(general_->loadMoreView()->isHidden());
  EXPECT_EQ(general_->loadMoreView()->loadMoreButton()->currentTitle(), "显示下20条");
  auto button = general_->loadMoreView()->loadMoreButton();
  tap(button->convertPointToView({button->bounds().midX(), button->bounds().midY()}, nullptr));
  EXPECT_EQ(delegate_->loadMores, 6);
  general_->endLoadMoreRefresing();

  // A reload starts the count again.
  table_->setContentOffset({0, 0});
  pull(90);
  EXPECT_EQ(delegate_->reloads, 1);
  // The count goes back to zero when the reload starts, so the next arrival at the end loads by
  // itself again.
  EXPECT_EQ(general_->loadMoreRefreshedCount(), 0);
  table_->reloadData();  // the first page's reply
  general_->endPullDownRefreshing();
  advance(1);
  pastEnd(0);
  EXPECT_EQ(delegate_->loadMores, 7);
}

TEST(RefreshIndicatorViewsTest, WheelAngleFollowsTheOffsetEitherWay) {
  KDMRefreshWheelLoadingView wheel(platform::Rect::make(0, 0, 25, 25));
  const double pi = std::numbers::pi;
  const struct {
    // The angle is a quarter turn plus 1.9 pi times the distance over 60, whatever its sign: 30
    // gives half of 1.9 pi, which is 0.95 pi.
    double offset, angle;
  } cases[] = {{0, pi / 2}, {60, pi / 2 + 1.9 * pi}, {-60, pi / 2 + 1.9 * pi}, {30, pi / 2 + 0.95 * pi}};
  for (const auto& c : cases) {
    wheel.setOffsetY(c.offset);
    EXPECT_DOUBLE_EQ(wheel.wheelAngle(), c.angle) << c.offset;
  }
  // Ending without a start is allowed, and it puts the offset back from the last case's 30 to 0.
  wheel.endRefreshing();  // never began
  EXPECT_EQ(wheel.offsetY(), 0);
  EXPECT_FALSE(wheel.wheel()->layer().hasAnimation("animation"));
}

TEST(RefreshIndicatorViewsTest, FooterShowsOnlyWhileLoadingOrAskingForATap) {
  LumoLoadMoreView footer(platform::Rect::make(0, 0, 320, 50));
  EXPECT_TRUE(footer.isHidden());
  footer.startLoading();
  EXPECT_FALSE(footer.isHidden());
  // Taps are off while loading, so a load cannot be asked for twice from the button.
  EXPECT_FALSE(footer.loadMoreButton()->isUserInteractionEnabled());
  footer.configuraManualStateWithMessage("显示更多");
  EXPECT_FALSE(footer.isHidden());
  EXPECT_TRUE(footer.loadMoreButton()->isUserInteractionEnabled());
  footer.configuraNothingMoreWithMessage("没有更多数据");
  EXPECT_TRUE(footer.isHidden());
  EXPECT_EQ(footer.loadMoreButton()->currentTitle(), "没有更多数据");
  // Ending a load restores the default title, replacing the message set before.
  footer.endLoading();
  EXPECT_EQ(footer.loadMoreButton()->currentTitle(), "显示下20条");

  auto custom = platform::makeView<platform::Button>();
  footer.setupCustomLoadMoreButton(custom);
  EXPECT_EQ(footer.loadMoreButton(), custom);
  // The custom button takes the first place among the subviews, and the count of two below shows
  // that it replaced the old button. Its frame leaves 10 points at the sides and 5 above and below
  // in the 320 by 50 footer.
  EXPECT_EQ(footer.subviews().front(), custom);
  EXPECT_EQ(custom->frame(), platform::Rect::make(10, 5, 300, 40));
  EXPECT_EQ(footer.subviewCount(), 2u);
}

TEST(RefreshIndicatorViewsTest, BarIndicatorShowsBarsAsThePullGrows) {
  auto holder = platform::makeView<platform::View>();
  auto bars = platform::makeView<LumoActivityIndicatorView>();
  holder->addSubview(bars);
  // Halfway through the pull five bars show. The count and the check by index together prove that
  // they are the first five and no others.
  bars->setTimeOffset(0.5);
  int shown = 0;
  for (auto& bar : bars->standbyLayersArray()) shown += !bar->isHidden();
  EXPECT_EQ(shown, 5);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(bars->standbyLayersArray()[i]->isHidden()) << i;
}

}  // namespace
}  // namespace app::test
