// The retained view tree: every widget is a plain object that a test can make, lay out and query.
//
// Views are shared (std::shared_ptr); a view owns its subviews in order (back to front) and
// refers to its superview without owning it. A view is never added to itself or to one of its own
// descendants. subviews() hands out a copy, so code that walks it may remove views as it goes.
//
// Animations follow the model semantics of the stand-in: inside View::animate the properties take
// their final values at once, and the completion runs with finished = true at the end time on the
// scheduler's clock (mainQueue().after). Layer animations are recorded by key.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Geometry.h"

namespace platform {

class View;
class Window;
class GestureRecognizer;

// One finger on the screen (the stand-in models a single touch at a time).
enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
  TouchPhase phase = TouchPhase::Began;
  Point windowLocation;
  Point previousWindowLocation;
  int tapCount = 1;
  Seconds timestamp = 0;
  std::weak_ptr<View> view;    // the view hit when the touch began
  std::weak_ptr<Window> window;

  // The location in `view`'s coordinates (the window's when `view` is null).
  Point locationInView(const View* view) const;
};

// Something that takes part in the responder chain: views and view controllers. Unhandled touches
// travel to the next responder.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual Responder* nextResponder() const { return nullptr; }
  virtual void touchesBegan(const Touch& t) { if (auto* n = nextResponder()) n->touchesBegan(t); }
  virtual void touchesMoved(const Touch& t) { if (auto* n = nextResponder()) n->touchesMoved(t); }
  virtual void touchesEnded(const Touch& t) { if (auto* n = nextResponder()) n->touchesEnded(t); }
  virtual void touchesCancelled(const Touch& t) { if (auto* n = nextResponder()) n->touchesCancelled(t); }
};

// Shape of a layer animation; the stand-in records it and never interpolates.
struct LayerAnimation {
  std::string keyPath;    // "transform.rotation.z", "opacity", "strokeEnd"...; empty for a transition
  std::string type;       // "basic", "keyframe", "group", or a transition type ("push", "fade")
  std::string subtype;    // transitions: "fromTop", "fromBottom", "fromLeft", "fromRight"
  std::optional<double> fromValue;
  std::optional<double> toValue;
  Seconds duration = 0.25;
  double repeatCount = 0;  // std::numeric_limits<double>::infinity(): forever
  bool autoreverses = false;
  bool cumulative = false;
  bool fillForwards = false;
  bool removedOnCompletion = true;
  Seconds timeOffset = 0;
  std::string timingFunction;  // "easeIn", "easeOut", "easeInEaseOut", "linear", or empty
  // Runs when the animation leaves the layer: finished = true when it ran to its end, false when
  // it was removed (or replaced under the same key) before.
  std::function<void(bool finished)> didStop;

  // The time it runs before finishing; infinity for an endless animation.
  Seconds totalDuration() const;
};

struct Shadow {
  Color color = Color::black();
  double opacity = 0;
  Size offset{0, -3};
  double radius = 3;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

// The drawing state a view's layer keeps, and its animations by key.
class Layer {
 public:
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double r) { cornerRadius_ = r; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double w) { borderWidth_ = w; }
  Color borderColor() const { return borderColor_; }
  void setBorderColor(Color c) { borderColor_ = c; }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool m) { masksToBounds_ = m; }
  const Shadow& shadow() const { return shadow_; }
  void setShadow(const Shadow& s) { shadow_ = s; }

  // Adds `anim` under `key`, replacing (and stopping) one already there. A finite animation that is
  // removed on completion leaves the layer at its end time on the scheduler's clock.
  void addAnimation(LayerAnimation anim, const std::string& key);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  const LayerAnimation* animationForKey(const std::string& key) const;
  bool hasAnimation(const std::string& key) const { return animationForKey(key) != nullptr; }
  std::vector<std::string> animationKeys() const;

 private:
  struct Entry {
    LayerAnimation animation;
    std::uint64_t serial;
  };
  void finish(const std::string& key, std::uint64_t serial);

  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  bool masksToBounds_ = false;
  Shadow shadow_;
  std::map<std::string, Entry> animations_;
  std::uint64_t nextSerial_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1 << 0,
  AutoresizingFlexibleWidth = 1 << 1,
  AutoresizingFlexibleRightMargin = 1 << 2,
  AutoresizingFlexibleTopMargin = 1 << 3,
  AutoresizingFlexibleHeight = 1 << 4,
  AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum AnimationOptions : unsigned {
  AnimationNone = 0,
  AnimationLayoutSubviews = 1 << 0,
  AnimationAllowUserInteraction = 1 << 1,
  AnimationBeginFromCurrentState = 1 << 2,
  AnimationRepeat = 1 << 3,  // never completes
  AnimationAutoreverse = 1 << 4,
  AnimationCurveEaseInOut = 0 << 16,
  AnimationCurveEaseIn = 1 << 16,
  AnimationCurveEaseOut = 2 << 16,
  AnimationCurveLinear = 3 << 16,
  AnimationTransitionCrossDissolve = 5 << 20,
};

enum class ContentMode {
  ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
  TopLeft, TopRight, BottomLeft, BottomRight
};

// The properties View::animate changes; what a snapshot taken while animating restores.
struct AnimatableState {
  Rect frame;
  Rect bounds;
  AffineTransform transform;
  double alpha = 1;
  std::optional<Color> backgroundColor;
};

// Receives the animations started while it is installed instead of the clock (an interactive
// transition decides itself when they end), and every animatable change made meanwhile.
class AnimationInterceptor {
 public:
  virtual ~AnimationInterceptor() = default;
  virtual void captureCompletion(Seconds delay, Seconds duration, std::function<void(bool)> completion) = 0;
  virtual void willChange(View& view) = 0;
};

class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(Rect frame);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // A name for the test driver and the text console ("View", "Label", "Button"...).
  virtual std::string className() const { return "View"; }

  // Geometry. frame is derived from centre, bounds size and transform, as on the platform.
  Rect frame() const;
  virtual void setFrame(Rect frame);
  Rect bounds() const { return bounds_; }
  virtual void setBounds(Rect bounds);
  Point center() const { return center_; }
  void setCenter(Point c);
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& t);

  // Drawing state.
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool h) { hidden_ = h; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> c);
  bool clipsToBounds() const { return layer_.masksToBounds(); }
  void setClipsToBounds(bool c) { layer_.setMasksToBounds(c); }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) { contentMode_ = m; }
  std::optional<Color> tintColor() const;  // inherited from the superview when not set
  void setTintColor(std::optional<Color> c) { tintColor_ = c; }
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }
  AnimatableState animatableState() const;
  void restoreAnimatableState(const AnimatableState& s);

  // The tree.
  std::shared_ptr<View> superview() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }
  std::vector<std::shared_ptr<View>> subviews() const { return subviews_; }
  std::size_t subviewCount() const { return subviews_.size(); }
  // Each returns false (and changes nothing) for a null view, the view itself, or one of its
  // ancestors (a cycle). A view that has another superview is moved.
  bool addSubview(const std::shared_ptr<View>& view);
  bool insertSubviewAtIndex(const std::shared_ptr<View>& view, std::size_t index);
  bool insertSubviewBelow(const std::shared_ptr<View>& view, const View& sibling);
  bool insertSubviewAbove(const std::shared_ptr<View>& view, const View& sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const View& view);
  void sendSubviewToBack(const View& view);
  bool isDescendantOfView(const View& ancestor) const;  // true for the view itself
  // This view or the first descendant (depth first, in subview order) with `tag`.
  std::shared_ptr<View> viewWithTag(int tag);
  // The window at the root of this view's tree, if any.
  std::shared_ptr<Window> window() const;

  // Hooks around moves in the tree (nullptr: leaving).
  virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View& subview) { (void)subview; }
  // Runs once a layout file that holds this view has been built.
  virtual void awakeFromNib() {}
  virtual void willRemoveSubview(View& subview) { (void)subview; }

  // Layout: setNeedsLayout marks; layoutIfNeeded runs layoutSubviews on marked views of this tree.
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}

  // Sizes.
  virtual Size sizeThatFits(Size size) const { (void)size; return bounds_.size; }
  void sizeToFit();
  static constexpr double kNoIntrinsicMetric = -1;
  virtual Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }

  // Hit testing. A hidden view, one with alpha below 0.01 or with interaction off (and all below
  // it) takes no touch. Subviews are asked front to back.
  virtual std::shared_ptr<View> hitTest(Point p);
  virtual bool pointInside(Point p) const { return bounds_.contains(p); }
  // Whether this view may take touches at all (a disabled control may not).
  virtual bool acceptsTouches() const;

  // Coordinates between views of one tree (nullptr: the window, i.e. the root).
  Point convertPointToView(Point p, const View* to) const;
  Point convertPointFromView(Point p, const View* from) const;
  Rect convertRectToView(Rect r, const View* to) const;

  // First responder (one per window).
  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  // Resigns the first responder if it is this view or lies below it. Returns whether it did (or
  // there was none).
  bool endEditing(bool force);

  // Gesture recognisers attached to this view.
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
  void removeGestureRecognizer(const GestureRecognizer& g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // The responder chain: the view controller owning this view, else the superview.
  Responder* nextResponder() const override;
  void setViewDelegate(Responder* controller) { viewDelegate_ = controller; }
  Responder* viewDelegate() const { return viewDelegate_; }

  // Animations (see the file comment).
  static void animate(Seconds duration, Seconds delay, unsigned options, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  static void animate(Seconds duration, const std::function<void()>& animations,
                      std::function<void(bool finished)> completion = {});
  static void performWithoutAnimation(const std::function<void()>& changes) { if (changes) changes(); }
  // Runs `task` once every animation with a completion started before now has ended (its
  // completion run, or dropped unrun): at once when none is running, else on the main queue after
  // the last of those completions (a button's press feedback that then opens a page).
  static void whenRunningAnimationsEnd(std::function<void()> task);
  // Installs an interceptor for the animations started until it is uninstalled (nullptr).
  static AnimationInterceptor* setAnimationInterceptor(AnimationInterceptor* interceptor);

 protected:
  // Called before an animatable property changes (for interactive transitions to undo it).
  void willChangeAnimatable();
  // Lays out subviews by their autoresizing masks when the bounds size changes.
  void resizeSubviews(Size oldSize);

 private:
  void attach(const std::shared_ptr<View>& view, std::size_t index);
  void detach();
  void notifyWindowChange(Window* newWindow, bool didMove);
  static void layoutTree(View& view);

  // Not owning: a view owns its subviews and clears this link in them when it goes, so the link
  // never dangles. A raw link also works while a subclass's constructor adds subviews.
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  Rect bounds_;
  Point center_;
  AffineTransform transform_;
  double alpha_ = 1;
  bool hidden_ = false;
  int tag_ = 0;
  std::optional<Color> backgroundColor_;
  std::optional<Color> tintColor_;
  bool userInteractionEnabled_ = true;
  unsigned autoresizingMask_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  bool needsLayout_ = true;
  bool inLayout_ = false;
  Layer layer_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  Responder* viewDelegate_ = nullptr;
};

// Makes a view of type T (a shared object, as every view must be).
template <class T = View, class... Args>
std::shared_ptr<T> makeView(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace platform
