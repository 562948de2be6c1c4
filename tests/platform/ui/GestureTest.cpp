/*
 * Drives tap, pan, swipe and long-press recognisers with touches sent through a window and checks,
 * as ordered strings, what they report. Each recogniser sits on one target view and its callback
 * appends its name and state to a shared log, while the view separately records the raw touches it
 * receives. Time passes only where a test calls advance, so waits, velocities and press durations
 * are exact. Tests that loop over cases rebuild window, view and log for each one, because
 * recognisers stay attached to the view.
 */
#include "platform/ui/Gesture.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace app::test {
using namespace ::platform;
namespace {

// A view that logs the raw touches that reach it.
class TouchView : public View {
 public:
  using View::View;
  std::vector<std::string> touches;
  void touchesBegan(const Touch&) override { touches.push_back("began"); }
  void touchesEnded(const Touch&) override { touches.push_back("ended"); }
  void touchesCancelled(const Touch&) override { touches.push_back("cancelled"); }
};

class GestureTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fresh();
  }
  // A new window and target view, for each case of a table.
  void fresh() {
    window_ = Window::make();
    target_ = makeView<TouchView>(Rect::make(0, 0, 200, 200));
    window_->addSubview(target_);
    log_.clear();
  }
  template <class G>
  std::shared_ptr<G> attach(const std::string& name) {
    // The callback copies the name because it runs long after this call has returned. It turns the
    // state into text by using its number as an index, so the order of the names must match the
    // order of the GestureState values; a reordered or added state would mislabel entries or read
    // past the array.
    auto g = std::make_shared<G>();
    g->addTarget(this, [this, name](GestureRecognizer& r) {
      static const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
      log_.push_back(name + "." + names[static_cast<int>(r.state())]);
    });
    target_->addGestureRecognizer(g);
    return g;
  }
  void tap(Point p) {
    window_->touchDown(p);
    window_->touchUp(p);
  }

  std::shared_ptr<Window> window_;
  std::shared_ptr<TouchView> target_;
  std::vector<std::string> log_;
};

struct TapCase {
  const char* name;
  int taps;
  // Waited only before the second and later taps, so the one-tap case can leave it at 0.
  Seconds gap;  // between the taps
  std::vector<std::string> expected;
};

TEST_F(GestureTest, ASingleTapThatRequiresTheDoubleToFailWaitsForIt) {
  const TapCase cases[] = {
      {"one tap: the single fires once the double gives up", 1, 0, {"single.ended"}},
      {"two quick taps: only the double", 2, 0.1, {"double.ended"}},
      {"two slow taps: two singles", 2, 0.5, {"single.ended", "single.ended"}},
  };
  for (const auto& c : cases) {
    fresh();
    auto single = attach<TapGestureRecognizer>("single");
    auto twice = attach<TapGestureRecognizer>("double");
    twice->setNumberOfTapsRequired(2);
    single->requireGestureRecognizerToFail(twice);
    for (int i = 0; i < c.taps; ++i) {
      if (i > 0) advance(c.gap);
      tap({50, 50});
      // Checked straight after the finger lifts, before any time passes. With two taps the log is
      // compared only at the end, since a slow first tap rightly fires during the gap.
      if (i == 0 && c.taps == 1) {
        EXPECT_TRUE(log_.empty()) << c.name << ": fired before the double gave up";
      }
    }
    // Gives the double tap time to give up on the last tap, which releases the waiting single.
    // After two taps 0.5 apart this yields the second "single.ended"; the first came during the
    // gap.
    advance(kMaximumTapInterval);
    EXPECT_EQ(log_, c.expected) << c.name;
  }
}

TEST_F(GestureTest, ARecognisedTapCancelsTheViewsTouchUnlessToldNotTo) {
  auto g = attach<TapGestureRecognizer>("tap");
  tap({10, 10});
  EXPECT_EQ(log_, std::vector<std::string>{"tap.ended"});
  EXPECT_EQ(target_->touches, (std::vector<std::string>{"began", "cancelled"}));
  target_->touches.clear();
  g->setCancelsTouchesInView(false);
  tap({10, 10});
  EXPECT_EQ(target_->touches, (std::vector<std::string>{"began", "ended"}));
  // A tap that moves too far is no tap.
  log_.clear();
  window_->touchDown({10, 10});
  window_->touchMove({40, 10});
  window_->touchUp({40, 10});
  EXPECT_TRUE(log_.empty());
}

class Delegate : public GestureRecognizerDelegate {
 public:
  // Both answers are read at the moment a recogniser asks, so a test can set them before or after
  // handing the delegate over.
  bool begin = true;
  bool together = false;
  bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
  bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&, GestureRecognizer&) override {
    return together;
  }
};

TEST_F(GestureTest, PanReportsTranslationAndVelocityOnTheClockAndTheDelegateDecides) {
  auto pan = attach<PanGestureRecognizer>("pan");
  window_->touchDown({100, 100});
  advance(0.1);
  window_->touchMove({104, 100});  // below the start distance
  EXPECT_TRUE(log_.empty());
  advance(0.1);
  window_->touchMove({130, 90});
  // Translation counts from where the finger went down, (100, 100), and not from the move that
  // started the pan, so the early 4 points are included.
  EXPECT_EQ(pan->translationInView(target_.get()), (Point{30, -10}));
  // Velocity comes from the last step alone: from (104, 100) to (130, 90) in 0.1 seconds is 26 /
  // 0.1 = 260 across and -10 / 0.1 = -100 down.
  EXPECT_EQ(pan->velocityInView(nullptr), (Point{260, -100}));
  window_->touchUp({130, 90});
  EXPECT_EQ(log_, (std::vector<std::string>{"pan.began", "pan.ended"}));

  auto delegate = std::make_shared<Delegate>();
  delegate->begin = false;
  pan->setDelegate(delegate);
  log_.clear();
  window_->touchDown({100, 100});
  window_->touchMove({150, 100});
  window_->touchUp({150, 100});
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(pan->state(), GestureState::Failed);
}

TEST_F(GestureTest, SimultaneousRecognitionOnlyWhenADelegateAllowsIt) {
  for (bool together : {false, true}) {
    fresh();
    auto right = attach<SwipeGestureRecognizer>("swipe");
    auto pan = attach<PanGestureRecognizer>("pan");
    auto delegate = std::make_shared<Delegate>();
    delegate->together = together;
    right->setDelegate(delegate);
    window_->touchDown({10, 100});
    // The first move, 20 points, starts the pan but does not complete the swipe; the second, 70
    // points from the start, does. The swipe therefore always arrives with the pan already
    // running, and the delegate's answer decides whether it may report.
    window_->touchMove({30, 100});
    window_->touchMove({80, 100});
    window_->touchUp({80, 100});
    if (together) {
      EXPECT_EQ(log_, (std::vector<std::string>{"pan.began", "swipe.ended", "pan.changed", "pan.ended"}));
    } else {
      // The swipe may not join the running pan.
      EXPECT_EQ(log_, (std::vector<std::string>{"pan.began", "pan.changed", "pan.ended"}));
    }
  }
}

TEST_F(GestureTest, LongPressBeginsAfterItsDurationAndFollowsTheFinger) {
  attach<LongPressGestureRecognizer>("press");
  window_->touchDown({50, 50});
  advance(0.4);
  EXPECT_TRUE(log_.empty());
  // Brings the hold to 0.5 seconds, so the press begins by the clock with the finger still. The
  // 30-point move that follows is then reported as a change.
  advance(0.1);
  window_->touchMove({50, 80});
  window_->touchUp({50, 80});
  EXPECT_EQ(log_, (std::vector<std::string>{"press.began", "press.changed", "press.ended"}));
  log_.clear();
  tap({50, 50});  // too short
  advance(1);
  EXPECT_TRUE(log_.empty());
}

TEST_F(GestureTest, SimulateDrivesARecogniserWithAStateAndALocation) {
  auto pan = attach<PanGestureRecognizer>("pan");
  // Shifting the view 10 points right tells window and view coordinates apart: the simulated x of
  // 60 reads as 60 - 10 = 50 inside the view.
  target_->setFrame(Rect::make(10, 0, 200, 200));
  EXPECT_TRUE(pan->simulate(GestureState::Began, {60, 40}));
  EXPECT_EQ(pan->locationInView(target_.get()), (Point{50, 40}));
  EXPECT_FALSE(pan->simulate(GestureState::Began, {60, 40}));  // already began
  EXPECT_TRUE(pan->simulate(GestureState::Ended, {60, 40}));
  pan->setEnabled(false);
  EXPECT_FALSE(pan->simulate(GestureState::Began, {60, 40}));
  EXPECT_EQ(log_, (std::vector<std::string>{"pan.began", "pan.ended"}));
}

}  // namespace
}  // namespace app::test
