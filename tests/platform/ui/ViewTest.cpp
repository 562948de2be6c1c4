/*
 * Builds small view trees and checks what the tree, geometry, hit testing and animation calls
 * leave behind. Each test makes its own views, acts on them and compares subview order, frames,
 * the view hit or a log of callbacks. Tests about time step it with advance(), so a completion can
 * be checked just before and exactly at its moment. Views are held by shared pointers, and several
 * tests drop theirs on purpose to see what happens when the tree or nobody holds the view.
 */
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "UiFixture.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace app::test {
using namespace ::platform;
namespace {



class ViewTreeTest : public UiTest {};

// Records the move hooks it receives.
class HookView : public View {
 public:
  // Not owned, and the hooks use it without a null check, so it must be set before the view is
  // first moved and must outlive its last move.
  std::vector<std::string>* log = nullptr;
  std::string name;
  // A null superview means the view is being taken out, so this one hook logs two different names.
  // didMoveToSuperview gets no argument and logs the same word in both directions.
  void willMoveToSuperview(View* s) override { log->push_back(name + (s ? ".willMoveTo" : ".willLeave")); }
  void didMoveToSuperview() override { log->push_back(name + ".didMove"); }
  void willMoveToWindow(Window* w) override { log->push_back(name + (w ? ".willEnterWindow" : ".willLeaveWindow")); }
};

TEST_F(ViewTreeTest, RefusesCyclesAndKeepsTheTreeIntact) {
  auto a = makeView(), b = makeView(), c = makeView();
  ASSERT_TRUE(a->addSubview(b));
  ASSERT_TRUE(b->addSubview(c));
  EXPECT_FALSE(a->addSubview(a));
  EXPECT_FALSE(c->addSubview(a));  // its own ancestor
  EXPECT_FALSE(c->addSubview(b));
  EXPECT_FALSE(a->addSubview(nullptr));
  // The position given is valid, since c is a child of b, but the view to insert is b itself.
  // Insertion by position has to refuse cycles just as addSubview does.
  EXPECT_FALSE(b->insertSubviewBelow(b, *c));
  // The links must be as they were before the refused calls. A call that detached the view first
  // and refused it afterwards would leave b or c without its parent here.
  EXPECT_EQ(c->superview(), b);
  EXPECT_EQ(b->superview(), a);
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_EQ(a->subviewCount(), 1u);
}

TEST_F(ViewTreeTest, OrdersSubviewsAndMovesBetweenParents) {
  auto parent = makeView(), other = makeView();
  auto v1 = makeView(), v2 = makeView(), v3 = makeView();
  parent->addSubview(v1);
  parent->addSubview(v2);
  // The list runs from back to front, so a view placed below v1 comes just before it: v3, v1, v2.
  parent->insertSubviewBelow(v3, *v1);
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{v3, v1, v2}));
  // Bringing v3 to the front gives v1, v2, v3; sending v2 to the back then gives v2, v1, v3.
  parent->bringSubviewToFront(*v3);
  parent->sendSubviewToBack(*v2);
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{v2, v1, v3}));
  // v2 leaves its old place before the new one counts: v2, v1, v3 becomes v1, v3 and then v1, v3,
  // v2, with no second entry for v2.
  parent->insertSubviewAbove(v2, *v3);  // a move within the same parent
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{v1, v3, v2}));
  // No removal is asked for first: adding v1 to another parent also takes it out of the old one.
  other->addSubview(v1);
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{v3, v2}));
  EXPECT_EQ(v1->superview(), other);
  v3->setTag(7);
  EXPECT_EQ(parent->viewWithTag(7), v3);
  EXPECT_EQ(parent->viewWithTag(8), nullptr);
}

TEST_F(ViewTreeTest, RemovalWhileWalkingSubviewsAndDuringLayoutIsSafe) {
  auto parent = makeView();
  for (int i = 0; i < 5; ++i) parent->addSubview(makeView());
  // The body removes the very view the loop stands on, so the range walked must not shrink with
  // the parent's list. If it did, views would be skipped and the count below would not reach 0.
  for (auto& v : parent->subviews()) {
    if (v->tag() == 0) v->removeFromSuperview();
  }
  EXPECT_EQ(parent->subviewCount(), 0u);

  // A subview that removes itself and its sibling while the layout pass runs.
  struct SelfRemoving : View {
    // A strong reference, so the sibling outlives its removal from the tree for as long as this
    // view exists.
    std::shared_ptr<View> sibling;
    void layoutSubviews() override {
      sibling->removeFromSuperview();
      // Comes last because the tree gives up its reference to this view here, and sibling is a
      // member of it.
      removeFromSuperview();
    }
  };
  auto root = makeView();
  auto remover = makeView<SelfRemoving>();
  auto sibling = makeView();
  remover->sibling = sibling;
  root->addSubview(remover);
  root->addSubview(sibling);
  sibling.reset();
  remover.reset();  // only the tree holds them now
  root->layoutIfNeeded();
  EXPECT_EQ(root->subviewCount(), 0u);
}

TEST_F(ViewTreeTest, MoveHooksRunInOrderAndReachTheWholeSubtree) {
  std::vector<std::string> log;
  auto window = Window::make();
  auto outer = makeView<HookView>();
  auto inner = makeView<HookView>();
  outer->log = inner->log = &log;
  outer->name = "outer";
  inner->name = "inner";
  outer->addSubview(inner);
  // Adding inner to outer has already logged inner's own move; only the move into the window is to
  // be compared.
  log.clear();
  window->addSubview(outer);
  // Only outer changes its superview, so inner logs no superview hooks. The window hook goes down
  // the subtree, parent before child, and didMove closes the sequence.
  EXPECT_EQ(log, (std::vector<std::string>{"outer.willMoveTo", "outer.willEnterWindow", "inner.willEnterWindow",
                                           "outer.didMove"}));
  EXPECT_EQ(inner->window(), window);
  log.clear();
  outer->removeFromSuperview();
  EXPECT_EQ(log, (std::vector<std::string>{"outer.willLeave", "outer.willLeaveWindow", "inner.willLeaveWindow",
                                           "outer.didMove"}));
  EXPECT_EQ(inner->window(), nullptr);
}

TEST_F(ViewTreeTest, FrameFollowsCentreBoundsAndTransform) {
  auto v = makeView<View>(Rect::make(10, 20, 100, 50));
  // The centre is the origin plus half the size: 10 + 50 = 60 and 20 + 25 = 45.
  EXPECT_EQ(v->center(), (Point{60, 45}));
  v->setTransform(AffineTransform::scale(2, 2));
  // Scaling works about the centre (60, 45): the size doubles to 200 by 100, so the origin is 60 -
  // 100 = -40 and 45 - 50 = -5. The bounds keep the unscaled size.
  EXPECT_EQ(v->frame(), Rect::make(-40, -5, 200, 100));
  EXPECT_EQ(v->bounds().size, (Size{100, 50}));
  v->setTransform(AffineTransform::identity());

  // Autoresizing: flexible width keeps both margins when the parent grows.
  auto parent = makeView<View>(Rect::make(0, 0, 320, 100));
  auto child = makeView<View>(Rect::make(10, 10, 300, 20));
  child->setAutoresizingMask(AutoresizingFlexibleWidth);
  parent->addSubview(child);
  parent->setFrame(Rect::make(0, 0, 375, 100));
  // The parent grows by 375 - 320 = 55 and the child takes all of it, 300 + 55 = 355. That leaves
  // 375 - 365 = 10 on the right, as before.
  EXPECT_EQ(child->frame(), Rect::make(10, 10, 355, 20));
}

TEST_F(ViewTreeTest, ConvertsPointsThroughOffsetsAndTransforms) {
  auto window = Window::make();
  auto a = makeView<View>(Rect::make(10, 20, 100, 100));
  auto b = makeView<View>(Rect::make(5, 5, 40, 40));
  window->addSubview(a);
  a->addSubview(b);
  // With null as the target the result is in window coordinates: 1 + 5 + 10 = 16 and 2 + 5 + 20 =
  // 27.
  EXPECT_EQ(b->convertPointToView({1, 2}, nullptr), (Point{16, 27}));
  EXPECT_EQ(window->convertPointToView({16, 27}, b.get()), (Point{1, 2}));
  a->setBounds(Rect::make(0, 10, 100, 100));  // scrolled by 10
  // A bounds origin of 10 moves a's content up by 10 without moving a, so y falls from 27 to 17.
  EXPECT_EQ(b->convertPointToView({1, 2}, nullptr), (Point{16, 17}));
  b->setTransform(AffineTransform::rotation(std::numbers::pi));
  // b's centre in a is (25, 25) and its corner lies (-20, -20) from it. Half a turn makes that
  // (20, 20), hence (45, 45), compared with a tolerance because pi is rounded.
  const Point p = b->convertPointToView({0, 0}, a.get());  // the top left corner turns to bottom right
  EXPECT_NEAR(p.x, 45, 1e-9);
  EXPECT_NEAR(p.y, 45, 1e-9);
}

// One row of the hit test table: setup alters the views before the test, point is in window
// coordinates, and name labels a failure.
struct HitCase {
  const char* name;
  std::function<void(View& front, Button& button)> setup;
  Point point;
  const char* expected;  // "button", "front", "back" or "none"
};

TEST_F(ViewTreeTest, HitTestingSkipsHiddenTransparentAndDisabledViewsAndHonoursTouchMargins) {
  // In the window the button covers 100 to 140 both ways and front covers 50 to 250, with back
  // behind them. The point (110, 110) lies in all three, so the answer shows which view was passed
  // over.
  const HitCase cases[] = {
      {"plain", [](View&, Button&) {}, {110, 110}, "button"},
      {"on the front view", [](View&, Button&) {}, {150, 150}, "front"},
      {"outside everything", [](View&, Button&) {}, {-5, 150}, "none"},
      {"button hidden", [](View&, Button& b) { b.setHidden(true); }, {110, 110}, "front"},
      {"button nearly transparent", [](View&, Button& b) { b.setAlpha(0.009); }, {110, 110}, "front"},
      {"button disabled", [](View&, Button& b) { b.setEnabled(false); }, {110, 110}, "front"},
      {"interaction off", [](View&, Button& b) { b.setUserInteractionEnabled(false); }, {110, 110}, "front"},
      {"front without interaction", [](View& f, Button&) { f.setUserInteractionEnabled(false); }, {110, 110}, "back"},
      {"in the margin", [](View&, Button& b) { b.setEnlargeEdgeWithTop(0, 0, 0, 30); }, {75, 110}, "button"},
      {"beyond the margin", [](View&, Button& b) { b.setEnlargeEdgeWithTop(0, 0, 0, 30); }, {69, 110}, "front"},
      {"margin of a hidden button",
       [](View&, Button& b) {
         // The fourth margin widens the left side: 30 moves that edge from 100 to 70, so x = 75
         // would hit a visible button while 69 misses. A margin of 60 reaches 40, but x = 45 is
         // outside front, which starts at 50, so back gets the hit.
         b.setEnlargeEdgeWithTop(10, 10, 10, 30);
         b.setHidden(true);
       },
       {75, 110}, "front"},
      {"margin beyond the superview", [](View&, Button& b) { b.setEnlargeEdgeWithTop(0, 0, 0, 60); }, {45, 110}, "back"},
  };
  // Every row gets a fresh window and views, so one row's setup cannot affect the next.
  for (const auto& c : cases) {
    auto window = Window::make();
    auto back = makeView<View>(Rect::make(0, 0, 320, 568));
    auto front = makeView<View>(Rect::make(50, 50, 200, 200));
    auto button = makeView<Button>(Rect::make(50, 50, 40, 40));  // (100, 100) in the window
    window->addSubview(back);
    window->addSubview(front);
    front->addSubview(button);
    c.setup(*front, *button);
    auto hit = window->hitTest(c.point);
    // Any further view, such as the window itself, is reported as "other" so that it cannot pass
    // for "none".
    std::string got = hit == button ? "button" : hit == front ? "front" : hit == back ? "back" : hit ? "other" : "none";
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST_F(ViewTreeTest, AnimationsApplyAtOnceAndCompleteAtTheEndTime) {
  auto v = makeView<View>(Rect::make(0, 0, 10, 10));
  std::vector<std::pair<Seconds, bool>> done;
  View::animate(0.3, 0.2, AnimationCurveEaseOut, [&] { v->setAlpha(0); }, [&](bool finished) {
    done.emplace_back(now(), finished);
    // A chained animation from inside the completion.
    View::animate(0.2, [&] { v->setAlpha(1); }, [&](bool f) { done.emplace_back(now(), f); });
  });
  // The new value is readable at once, even though the completion is due only at 0.2 + 0.3 = 0.5
  // seconds.
  EXPECT_EQ(v->alpha(), 0);
  advance(0.49);
  EXPECT_TRUE(done.empty());
  advance(0.01);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_DOUBLE_EQ(done[0].first, 0.5);
  EXPECT_TRUE(done[0].second);
  // The chained block has already run inside the first completion, so alpha is back at 1 while
  // that animation still has 0.2 seconds to go.
  EXPECT_EQ(v->alpha(), 1);
  advance(0.2);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_DOUBLE_EQ(done[1].first, 0.7);

  bool repeatDone = false;
  View::animate(1, 0, AnimationRepeat | AnimationAutoreverse, [&] { v->setTransform(AffineTransform::scale(1.3, 1.3)); },
                [&](bool) { repeatDone = true; });
  advance(10);
  EXPECT_FALSE(repeatDone);  // a repeating animation never ends
  // The model value is the block's target, whatever phase of the back and forth motion time has
  // reached.
  EXPECT_EQ(v->transform(), AffineTransform::scale(1.3, 1.3));
}

TEST_F(ViewTreeTest, LayerAnimationsAreRecordedByKeyAndReportHowTheyStopped) {
  auto v = makeView();
  std::vector<std::string> stops;
  LayerAnimation spin;
  spin.keyPath = "transform.rotation.z";
  spin.toValue = 2 * std::numbers::pi;
  spin.duration = 1;
  // With an endless repeat count the spin cannot run out, so only a removal can stop it.
  spin.repeatCount = std::numeric_limits<double>::infinity();
  spin.didStop = [&](bool f) { stops.push_back(f ? "spin finished" : "spin removed"); };
  v->layer().addAnimation(spin, "rotateAnimation");
  LayerAnimation fade;
  fade.keyPath = "opacity";
  fade.toValue = 0;
  fade.duration = 0.3;
  fade.didStop = [&](bool f) { stops.push_back(f ? "fade finished" : "fade removed"); };
  v->layer().addAnimation(fade, "animation");
  // The keys come back sorted, not in the order added: rotateAnimation was added first.
  EXPECT_EQ(v->layer().animationKeys(), (std::vector<std::string>{"animation", "rotateAnimation"}));
  EXPECT_EQ(v->layer().animationForKey("rotateAnimation")->toValue, 2 * std::numbers::pi);
  advance(0.3);
  EXPECT_FALSE(v->layer().hasAnimation("animation"));
  EXPECT_TRUE(v->layer().hasAnimation("rotateAnimation"));
  // Replacing an animation under its key stops the old one; a late end of the old one is ignored.
  v->layer().addAnimation(fade, "key 1");
  v->layer().addAnimation(fade, "key 1");
  v->layer().removeAllAnimations();
  advance(1);
  // The fade ends at 0.3 seconds, the second "key 1" pushes out the first, and removeAllAnimations
  // then stops "key 1" and the spin in key order. The extra second adds nothing, although the
  // fades' end times pass in it.
  EXPECT_EQ(stops, (std::vector<std::string>{"fade finished", "fade removed", "fade removed", "spin removed"}));
  EXPECT_TRUE(v->layer().animationKeys().empty());
}

TEST_F(ViewTreeTest, LayerAnimationEndingAfterItsViewIsGoneDoesNothing) {
  auto v = makeView();
  LayerAnimation fade;
  fade.duration = 0.3;
  v->layer().addAnimation(fade, "animation");
  // The view goes while the fade still has 0.3 seconds to run, so its end falls due during the
  // advance below.
  v.reset();
  advance(1);  // must not touch the freed layer (ASan)
}

}  // namespace
}  // namespace app::test
