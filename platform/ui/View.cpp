/*
 * Implements the view tree with its geometry, layout, hit testing, first-responder hand-over,
 * gestures and animations, plus the keyed animations of layers. A view stores bounds, centre and
 * transform; its frame is worked out from these, and point conversion goes through the root of the
 * tree. Setters of animatable values report to the interceptor, if one is set, before they change
 * anything. Moving a view between parents runs the "will" callbacks while the old tree still
 * stands and the "did" callbacks once the new one does. Completions run on the main queue and are
 * counted, so that a task can wait for the ones already started.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>

#include "platform/ui/Gesture.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Borrowed, not owned; null means that completions are timed by the main queue.
AnimationInterceptor* gInterceptor = nullptr;

// The animations whose completions are still to come, by the order they started, and who waits for
// those running at a moment to end.
struct RunningAnimations {
  std::mutex mutex;
  // The number given out last, so the first animation gets 1 and a waiter's number is never above
  // this.
  std::uint64_t next = 0;
  // Ordered, so the first element is the oldest animation still running.
  std::set<std::uint64_t> running;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> waiters;  // started before the number
};

// Never destroyed: a completion dropped as the process ends (a scheduler going with the statics)
// still finds it.
RunningAnimations& runningAnimations() {
  static auto* animations = new RunningAnimations;
  return *animations;
}

// Held by a completion on its way: it ends the animation when the completion has run or was
// dropped, whichever comes.
class RunningAnimation {
 public:
  RunningAnimation() {
    auto& all = runningAnimations();
    std::lock_guard lock(all.mutex);
    id_ = ++all.next;
    all.running.insert(id_);
  }
  ~RunningAnimation() {
    std::vector<std::function<void()>> ready;
    {
      auto& all = runningAnimations();
      std::lock_guard lock(all.mutex);
      all.running.erase(id_);
      // With nothing running, next + 1 lies above every waiter's number, so all of them are
      // released.
      const std::uint64_t oldest = all.running.empty() ? all.next + 1 : *all.running.begin();
      std::erase_if(all.waiters, [&](auto& waiter) {
        // A waiter goes once everything up to its number has ended. Stored with 2 while 1 and 2
        // run, it stays when 1 ends (oldest is 2) and goes when 2 ends, even if 3 has started
        // since.
        if (oldest <= waiter.first) return false;
        ready.push_back(std::move(waiter.second));
        return true;
      });
    }
    // Posted after the lock is released, and queued rather than called, so a task does not run
    // inside this destructor.
    for (auto& task : ready) mainQueue().async(std::move(task));
  }
  RunningAnimation(const RunningAnimation&) = delete;
  RunningAnimation& operator=(const RunningAnimation&) = delete;

 private:
  std::uint64_t id_ = 0;
};

}  // namespace

// ---- Touch -------------------------------------------------------------------------------------

Point Touch::locationInView(const View* v) const {
  // A null view asks for window coordinates. Otherwise the null source below stands for the root
  // of the view's tree, which is the window for a view on screen.
  if (!v) return windowLocation;
  return v->convertPointFromView(windowLocation, nullptr);
}

// ---- Layer -------------------------------------------------------------------------------------

Seconds LayerAnimation::totalDuration() const {
  // An endless animation has no finite end, and addAnimation relies on this to set no timer for
  // it. A repeat count of zero or less plays once; 0.5 s repeated 3 times with autoreverse lasts 3
  // s.
  if (std::isinf(repeatCount)) return std::numeric_limits<double>::infinity();
  const double repeats = repeatCount > 0 ? repeatCount : 1;
  return duration * repeats * (autoreverses ? 2 : 1);
}

// Replaces an animation under the same key, whose didStop hears false before the new one is
// stored. An animation that is endless or not removed on completion gets no timer and stays until
// it is removed or replaced.
void Layer::addAnimation(LayerAnimation anim, const std::string& key) {
  removeAnimation(key);
  const std::uint64_t serial = nextSerial_++;
  const Seconds total = anim.totalDuration();
  const bool ends = anim.removedOnCompletion && std::isfinite(total);
  animations_[key] = Entry{std::move(anim), serial};
  if (ends) {
    // The timer holds a plain this, so it first checks that the layer's token still exists; after
    // the layer is gone it does nothing.
    std::weak_ptr<bool> alive = alive_;
    mainQueue().after(total, [this, alive, key, serial] {
      if (alive.lock()) finish(key, serial);
    });
  }
}

void Layer::finish(const std::string& key, std::uint64_t serial) {
  auto it = animations_.find(key);
  // The timer of a replaced animation still fires. Its serial no longer matches the entry under
  // the key, so it cannot end the newer animation early.
  if (it == animations_.end() || it->second.serial != serial) return;
  // The callback is taken out and the entry erased before the call, so didStop may add or remove
  // animations, even under this key, without touching a dead iterator.
  auto didStop = std::move(it->second.animation.didStop);
  animations_.erase(it);
  if (didStop) didStop(true);
}

void Layer::removeAnimation(const std::string& key) {
  auto it = animations_.find(key);
  if (it == animations_.end()) return;
  auto didStop = std::move(it->second.animation.didStop);
  animations_.erase(it);
  if (didStop) didStop(false);
}

void Layer::removeAllAnimations() {
  // Goes over a copy of the keys, since each removal changes the map and its callback may change
  // it too.
  for (const auto& key : animationKeys()) removeAnimation(key);
}

// The pointer leads into the stored entry, so it must not be kept past the removal or replacement
// of that animation.
const LayerAnimation* Layer::animationForKey(const std::string& key) const {
  auto it = animations_.find(key);
  return it == animations_.end() ? nullptr : &it->second.animation;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [k, v] : animations_) keys.push_back(k);
  return keys;
}

// ---- View: geometry ----------------------------------------------------------------------------

View::View() = default;

View::View(Rect frame) { setFrame(frame); }

View::~View() {
  // The subviews outlive us only if someone else holds them; they must not point back.
  for (auto& v : subviews_) v->superview_ = nullptr;
}

Rect View::frame() const {
  const double w = bounds_.size.width, h = bounds_.size.height;
  if (transform_.isIdentity()) return Rect::make(center_.x - w / 2, center_.y - h / 2, w, h);
  // Under a transform the frame is the box around the four turned corners. A 100 x 40 view centred
  // at (50, 50) and turned by 90 degrees has corners reaching 20 across and 50 down from the
  // centre, giving the frame (30, 0, 40, 100).
  const Point corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const auto& c : corners) {
    Point p = transform_.apply(c);
    p.x -= transform_.tx;  // the transform turns and scales about the centre
    p.y -= transform_.ty;
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  return Rect::make(center_.x + transform_.tx + minX, center_.y + transform_.ty + minY, maxX - minX,
                    maxY - minY);
}

// Sets centre and size only; the bounds origin, and with it any scrolled content, is kept.
// Subviews are resized only when the size really changed.
void View::setFrame(Rect f) {
  willChangeAnimatable();
  const Size old = bounds_.size;
  center_ = {f.midX(), f.midY()};
  bounds_.size = f.size;
  if (!(old == f.size)) resizeSubviews(old);
}

// The centre stays, so a new size grows or shrinks the view evenly about it, while a new origin
// shifts where the subviews appear.
void View::setBounds(Rect b) {
  willChangeAnimatable();
  const Size old = bounds_.size;
  bounds_ = b;
  if (!(old == b.size)) resizeSubviews(old);
}

void View::setCenter(Point c) {
  willChangeAnimatable();
  center_ = c;
}

void View::setTransform(const AffineTransform& t) {
  willChangeAnimatable();
  transform_ = t;
}

void View::setAlpha(double a) {
  willChangeAnimatable();
  alpha_ = std::clamp(a, 0.0, 1.0);
}

void View::setBackgroundColor(std::optional<Color> c) {
  willChangeAnimatable();
  backgroundColor_ = c;
}

// The nearest ancestor with its own tint decides; nullopt when there is none up to the root.
std::optional<Color> View::tintColor() const {
  if (tintColor_) return tintColor_;
  if (auto s = superview()) return s->tintColor();
  return std::nullopt;
}

AnimatableState View::animatableState() const {
  return {frame(), bounds_, transform_, alpha_, backgroundColor_};
}

// Writes the fields directly, so the interceptor is not told about this view. A changed size still
// runs autoresizing, which sets the subviews' frames through the reporting setter.
void View::restoreAnimatableState(const AnimatableState& s) {
  transform_ = s.transform;
  const Size old = bounds_.size;
  bounds_ = s.bounds;
  center_ = {s.frame.midX(), s.frame.midY()};
  alpha_ = s.alpha;
  backgroundColor_ = s.backgroundColor;
  if (!(old == bounds_.size)) resizeSubviews(old);
}

// Must be called before the field is written: the interceptor is handed the view itself and can
// read the old values only until then.
void View::willChangeAnimatable() {
  if (gInterceptor) gInterceptor->willChange(*this);
}

// Needs the new bounds already in place, as the change is the difference from the old size. Layout
// is requested even when autoresizing is off.
void View::resizeSubviews(Size oldSize) {
  setNeedsLayout();
  if (!autoresizesSubviews_) return;
  const double dw = bounds_.size.width - oldSize.width;
  const double dh = bounds_.size.height - oldSize.height;
  // Share each change among the flexible parts of the axis in proportion to their sizes.
  auto share = [](double delta, double a, bool fa, double b, bool fb, double c, bool fc) {
    // Fixed parts get nothing. If the width goes from 100 to 140 around a view with left margin
    // 20, width 60 and right margin 20, the first two flexible, the 40 is split 10 to 30: the
    // margin becomes 30 and the width 90.
    double total = (fa ? a : 0) + (fb ? b : 0) + (fc ? c : 0);
    const int count = int(fa) + int(fb) + int(fc);
    struct R { double a, b, c; } r{a, b, c};
    if (count == 0) return r;
    // When the flexible parts add up to nothing there are no proportions to follow, so they share
    // the change equally.
    auto part = [&](double v, bool f) { return !f ? 0.0 : total > 0 ? delta * v / total : delta / count; };
    r.a += part(a, fa), r.b += part(b, fb), r.c += part(c, fc);
    return r;
  };
  for (auto& v : subviews()) {
    const unsigned m = v->autoresizingMask_;
    if (m == AutoresizingNone) continue;
    Rect f = v->frame();
    auto h = share(dw, f.x(), m & AutoresizingFlexibleLeftMargin, f.width(), m & AutoresizingFlexibleWidth,
                   oldSize.width - f.maxX(), m & AutoresizingFlexibleRightMargin);
    auto vv = share(dh, f.y(), m & AutoresizingFlexibleTopMargin, f.height(), m & AutoresizingFlexibleHeight,
                    oldSize.height - f.maxY(), m & AutoresizingFlexibleBottomMargin);
    // Shrinking can take a flexible size below zero, so it is held at zero. Setting the frame
    // passes the change on to the next level of subviews.
    v->setFrame(Rect::make(h.a, vv.a, std::max(0.0, h.b), std::max(0.0, vv.b)));
  }
}

// ---- View: tree --------------------------------------------------------------------------------

std::shared_ptr<Window> View::window() const {
  const View* root = this;
  while (root->superview_) root = root->superview_;
  auto* w = dynamic_cast<const Window*>(root);
  if (!w) return nullptr;
  auto self = const_cast<Window*>(w)->weak_from_this().lock();
  return std::static_pointer_cast<Window>(self);
}

// A view counts as its own descendant, which insertSubviewAtIndex and endEditing rely on.
bool View::isDescendantOfView(const View& ancestor) const {
  for (const View* v = this; v;) {
    if (v == &ancestor) return true;
    v = v->superview_;
  }
  return false;
}

bool View::addSubview(const std::shared_ptr<View>& view) {
  return insertSubviewAtIndex(view, std::numeric_limits<std::size_t>::max());
}

bool View::insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index) {
  // Refuses null, the view itself and its ancestors; any of the last two would close the tree into
  // a loop.
  if (!view || isDescendantOfView(*view)) return false;
  attach(view, index);
  return true;
}

bool View::insertSubviewBelow(const std::shared_ptr<View>& view, const View& sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == &sibling; });
  // An unknown sibling does not fail the call: the view goes in front of all the others.
  if (it == subviews_.end()) return addSubview(view);
  if (view.get() == &sibling) return false;
  return insertSubviewAtIndex(view, static_cast<std::size_t>(it - subviews_.begin()));
}

bool View::insertSubviewAbove(const std::shared_ptr<View>& view, const View& sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == &sibling; });
  if (it == subviews_.end()) return addSubview(view);
  if (view.get() == &sibling) return false;
  return insertSubviewAtIndex(view, static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
  auto keep = view;  // the move below must not free it
  // Old parent and windows are read now, because the steps below change what window() would find.
  View* oldSuper = view->superview_;
  auto oldWindow = view->window();
  auto newWindow = window();
  if (oldSuper == this) {
    // A move inside the same superview only reorders.
    auto& subs = subviews_;
    auto it = std::find(subs.begin(), subs.end(), view);
    const std::size_t from = static_cast<std::size_t>(it - subs.begin());
    subs.erase(it);
    // The index was counted with the view still in the list. Moving A above B in [A, B, C] asks
    // for 2; with A taken out from 0 this becomes 1, giving [B, A, C].
    if (index > from && index != std::numeric_limits<std::size_t>::max()) --index;
    subs.insert(subs.begin() + static_cast<std::ptrdiff_t>(std::min(index, subs.size())), view);
    return;
  }
  const bool windowChanges = oldWindow != newWindow;
  view->willMoveToSuperview(this);
  // Runs while the view still hangs in its old tree, since giving up the first responder looks up
  // the old window through the superview chain.
  if (windowChanges) view->notifyWindowChange(newWindow.get(), false);
  if (oldSuper) {
    oldSuper->willRemoveSubview(*view);
    auto& subs = oldSuper->subviews_;
    subs.erase(std::remove(subs.begin(), subs.end(), view), subs.end());
  }
  view->superview_ = this;
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
  if (windowChanges) view->notifyWindowChange(newWindow.get(), true);
  view->didMoveToSuperview();
  didAddSubview(*view);
  view->setNeedsLayout();
}

void View::removeFromSuperview() {
  View* s = superview_;
  if (!s) return;
  auto keep = weak_from_this().lock();  // the superview may hold the last reference
  auto oldWindow = window();
  willMoveToSuperview(nullptr);
  // A view outside any window gets superview callbacks but no window callbacks.
  if (oldWindow) notifyWindowChange(nullptr, false);
  s->willRemoveSubview(*this);
  auto& subs = s->subviews_;
  std::shared_ptr<View> owned;
  for (auto it = subs.begin(); it != subs.end(); ++it) {
    if (it->get() == this) {
      owned = std::move(*it);  // destroyed (if last) only when this function is done with us
      subs.erase(it);
      break;
    }
  }
  superview_ = nullptr;
  if (oldWindow) notifyWindowChange(nullptr, true);
  didMoveToSuperview();
}

void View::notifyWindowChange(Window* newWindow, bool didMove) {
  if (!didMove) {
    // A first responder leaving its window gives up that role.
    if (auto old = window()) {
      // The call at the top of the moved subtree already covers every view below it, so the deeper
      // calls usually find no first responder left to resign.
      if (auto fr = old->firstResponder(); fr && fr->isDescendantOfView(*this)) {
        fr->resignFirstResponder();
        // The input may refuse to resign, but it cannot keep the role in a window it is leaving,
        // so the window is made to drop it.
        if (old->firstResponder() == fr) old->forgetFirstResponder();
      }
    }
    willMoveToWindow(newWindow);
  } else {
    didMoveToWindow();
  }
  for (auto& v : subviews()) v->notifyWindowChange(newWindow, didMove);
}

void View::bringSubviewToFront(const View& view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == &view; });
  if (it == subviews_.end()) return;
  // This copy keeps the view alive between leaving the list and going back in. The last subview is
  // the frontmost, as hitTest reads the list from its end.
  auto v = *it;
  subviews_.erase(it);
  subviews_.push_back(v);
}

void View::sendSubviewToBack(const View& view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == &view; });
  if (it == subviews_.end()) return;
  auto v = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), v);
}

// Depth first, starting with the view itself, so of several views with the same tag the first one
// met is returned.
std::shared_ptr<View> View::viewWithTag(int tag) {
  if (tag_ == tag) return weak_from_this().lock();
  for (auto& v : subviews()) {
    if (auto found = v->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// ---- View: layout and sizes --------------------------------------------------------------------

void View::layoutIfNeeded() { layoutTree(*this); }

void View::layoutTree(View& view) {
  auto keep = view.weak_from_this().lock();  // layout code may remove the view from its tree
  if (view.needsLayout_ && !view.inLayout_) {
    // Cleared before the call, so a layout request made inside layoutSubviews survives for a later
    // pass. inLayout_ keeps a nested layoutIfNeeded from entering the same view again.
    view.needsLayout_ = false;
    view.inLayout_ = true;
    view.layoutSubviews();
    view.inLayout_ = false;
  }
  for (auto& v : view.subviews()) {
    // Layout of an earlier sibling may have moved this one elsewhere; it is then no longer laid
    // out from here.
    if (v->superview_ == &view) layoutTree(*v);
  }
}

// The current size is offered as the limit to fit. Going through the frame keeps an untransformed
// view's origin, so its centre moves.
void View::sizeToFit() {
  const Size s = sizeThatFits(bounds_.size);
  Rect f = frame();
  f.size = s;
  setFrame(f);
}

// ---- View: touches -----------------------------------------------------------------------------

bool View::acceptsTouches() const { return !hidden_ && alpha_ >= 0.01 && userInteractionEnabled_; }

std::shared_ptr<View> View::hitTest(Point p) {
  // A view that fails here hides its whole subtree from touches, including subviews that reach
  // outside it.
  if (!acceptsTouches() || !pointInside(p)) return nullptr;
  auto subs = subviews();
  // Front to back, so where subviews overlap the one in front wins; the view itself is hit only
  // when no subview is.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    auto& v = *it;
    const Point local = v->convertPointFromView(p, this);
    if (auto hit = v->hitTest(local)) return hit;
  }
  return weak_from_this().lock();
}

namespace {

// The transform that maps a point of `v` into its superview's coordinates.
AffineTransform toSuperview(const View& v) {
  // With bounds (0, 0, 100, 40) and centre (60, 30), the point (0, 0) first becomes (-50, -20) and
  // then (10, 10), the frame's origin. With a bounds origin of (0, 20) it is (0, 20) that lands
  // there.
  const Rect b = v.bounds();
  const Point c = v.center();
  // Move bounds origin to the centre, apply the view's transform, then move to the centre point.
  return AffineTransform::translation(-b.x() - b.width() / 2, -b.y() - b.height() / 2)
      .concat(v.transform())
      .concat(AffineTransform::translation(c.x, c.y));
}

// From `v` to the root of its tree.
AffineTransform toRoot(const View& v) {
  // The root's own centre and transform are left out, so the result is in the root's own
  // coordinates. For a view that is the root this is the identity.
  AffineTransform t;
  for (const View* cur = &v; cur;) {
    auto s = cur->superview();
    if (!s) break;
    t = t.concat(toSuperview(*cur));
    cur = s.get();
  }
  return t;
}

}  // namespace

Point View::convertPointToView(Point p, const View* to) const {
  const Point root = toRoot(*this).apply(p);
  if (!to) return root;
  // Up to the shared root and down again by the inverse; both views must be in one tree for the
  // result to mean anything.
  return toRoot(*to).inverted().apply(root);
}

Point View::convertPointFromView(Point p, const View* from) const {
  if (!from) return toRoot(*this).inverted().apply(p);
  return from->convertPointToView(p, this);
}

Rect View::convertRectToView(Rect r, const View* to) const {
  const Point a = convertPointToView(r.origin, to);
  const Point b = convertPointToView({r.maxX(), r.maxY()}, to);
  // A mirroring transform swaps the mapped corners, so the smaller coordinates become the origin
  // and the size stays positive.
  return Rect::make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Responder* View::nextResponder() const {
  // Events go to the view's delegate before the superview when one is set.
  if (viewDelegate_) return viewDelegate_;
  return superview_;
}

// ---- View: first responder ---------------------------------------------------------------------

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  auto w = window();
  if (!w) return false;
  auto self = weak_from_this().lock();
  return self && w->makeFirstResponder(self);
}

// The plain view always agrees, also when it was not the first responder; subclasses override this
// to refuse.
bool View::resignFirstResponder() {
  auto w = window();
  if (w && w->firstResponder().get() == this) w->forgetFirstResponder();
  return true;
}

bool View::isFirstResponder() const {
  auto w = window();
  return w && w->firstResponder().get() == this;
}

// True when nothing inside this view is being edited. With force the answer is always true, even
// if the input refused.
bool View::endEditing(bool force) {
  auto w = window();
  if (!w) return true;
  auto fr = w->firstResponder();
  if (!fr || !fr->isDescendantOfView(*this)) return true;
  const bool resigned = fr->resignFirstResponder();
  // Resigning may have handed the role to another view, which must not lose it here.
  if (!resigned && force && w->firstResponder() == fr) w->forgetFirstResponder();
  return resigned || force;
}

// ---- View: gestures ----------------------------------------------------------------------------

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
  if (!g) return;
  // A recognizer serves one view at a time, so it leaves its old view first; adding it twice to
  // the same view changes nothing.
  if (auto old = g->view(); old && old.get() != this) old->removeGestureRecognizer(*g);
  if (std::find(gestures_.begin(), gestures_.end(), g) != gestures_.end()) return;
  gestures_.push_back(g);
  g->attachToView(weak_from_this());
}

void View::removeGestureRecognizer(const GestureRecognizer& g) {
  auto it = std::find_if(gestures_.begin(), gestures_.end(), [&](auto& x) { return x.get() == &g; });
  if (it == gestures_.end()) return;
  // The list may hold the last reference, and the recognizer must live until it has been detached.
  auto keep = *it;
  gestures_.erase(it);
  keep->attachToView({});
}

// ---- View: animations --------------------------------------------------------------------------

void View::animate(Seconds duration, Seconds delay, unsigned options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
  // The changes are made at once, even with a delay; the interceptor sees them through the
  // setters.
  if (animations) animations();
  if (options & AnimationRepeat) return;  // a repeating animation never ends
  if (gInterceptor) {
    gInterceptor->captureCompletion(delay, duration, std::move(completion));
    return;
  }
  if (!completion) return;
  // Negative times count as zero. The token is shared so that copies of the closure count as one
  // animation, which ends when the last copy is gone.
  mainQueue().after(std::max(0.0, delay) + std::max(0.0, duration),
                    [completion = std::move(completion), running = std::make_shared<RunningAnimation>()] {
                      completion(true);
                    });
}

// Only completions timed by the main queue are waited for; repeating animations, those without a
// completion and those given to an interceptor are not counted. Animations started later do not
// hold the task back.
void View::whenRunningAnimationsEnd(std::function<void()> task) {
  if (!task) return;
  {
    auto& all = runningAnimations();
    std::lock_guard lock(all.mutex);
    if (!all.running.empty()) {
      all.waiters.emplace_back(all.next, std::move(task));
      return;
    }
  }
  // Called directly, before this function returns, and outside the lock, because the task may
  // start an animation, which takes the same mutex.
  task();
}

void View::animate(Seconds duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
  animate(duration, 0, AnimationNone, animations, std::move(completion));
}

// Returns the previous interceptor so that a caller can put it back; the one passed in must stay
// alive until it is replaced.
AnimationInterceptor* View::setAnimationInterceptor(AnimationInterceptor* interceptor) {
  auto* old = gInterceptor;
  gInterceptor = interceptor;
  return old;
}

}  // namespace platform
