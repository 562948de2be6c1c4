// Controls with target-action: the base Control (touch tracking, events), Button and Switch.
//
// Touch tracking: a touch that begins on an enabled control highlights it and sends touch down;
// moving out of the control (its touch area) sends drag exit, back in drag enter; lifting inside
// sends touch up inside, outside touch up outside; a cancelled touch sends touch cancel.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

enum class ControlState : unsigned { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };
inline ControlState operator|(ControlState a, ControlState b) {
  return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

enum ControlEvents : unsigned {
  ControlEventTouchDown = 1 << 0,
  ControlEventTouchDownRepeat = 1 << 1,
  ControlEventTouchDragInside = 1 << 2,
  ControlEventTouchDragOutside = 1 << 3,
  ControlEventTouchDragEnter = 1 << 4,
  ControlEventTouchDragExit = 1 << 5,
  ControlEventTouchUpInside = 1 << 6,
  ControlEventTouchUpOutside = 1 << 7,
  ControlEventTouchCancel = 1 << 8,
  ControlEventValueChanged = 1 << 12,
  ControlEventEditingDidBegin = 1 << 16,
  ControlEventEditingChanged = 1 << 17,
  ControlEventEditingDidEnd = 1 << 18,
  ControlEventEditingDidEndOnExit = 1 << 19,
  ControlEventAllTouchEvents = 0x0FFF,
  ControlEventAllEvents = 0xFFFFFFFF,
};

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;

  Control() = default;
  explicit Control(Rect frame) : View(frame) {}
  std::string className() const override { return "Control"; }

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e) { enabled_ = e; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }
  ControlState state() const;
  bool isTracking() const { return tracking_; }

  // `target` identifies the registration (removeTarget); the action should capture it weakly.
  void addTarget(const void* target, unsigned events, Action action);
  // Removes the target's actions for `events` (all of them with ControlEventAllEvents).
  void removeTarget(const void* target, unsigned events = ControlEventAllEvents);
  std::size_t actionCount(unsigned events) const;
  // Runs every action registered for any of `events`, in registration order.
  void sendActionsForControlEvents(unsigned events);

  // A disabled control takes no touches: they go to what lies beneath.
  bool acceptsTouches() const override { return enabled_ && View::acceptsTouches(); }
  void touchesBegan(const Touch& t) override;
  void touchesMoved(const Touch& t) override;
  void touchesEnded(const Touch& t) override;
  void touchesCancelled(const Touch& t) override;

 protected:
  // A completed tap (touch up inside), after its actions: switches flip here.
  virtual void didTapInside() {}

 private:
  struct Registration {
    const void* target;
    unsigned events;
    Action action;
  };
  std::vector<Registration> actions_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
};

class Button : public Control {
 public:
  enum class Type { Custom, System };
  Button();
  explicit Button(Rect frame);
  static std::shared_ptr<Button> make(Type type = Type::Custom);
  std::string className() const override { return "Button"; }
  Type buttonType() const { return type_; }

  // Per-state values. A state without its own value shows the normal state's, as on the
  // platform (so selected+highlighted falls back to normal unless set for that combination).
  void setTitle(std::optional<std::string> title, ControlState state);
  std::optional<std::string> titleForState(ControlState state) const;
  void setAttributedTitle(std::optional<AttributedString> title, ControlState state);
  std::optional<AttributedString> attributedTitleForState(ControlState state) const;
  void setTitleColor(std::optional<Color> color, ControlState state);
  std::optional<Color> titleColorForState(ControlState state) const;
  void setImage(std::optional<Image> image, ControlState state);
  std::optional<Image> imageForState(ControlState state) const;
  void setBackgroundImage(std::optional<Image> image, ControlState state);
  std::optional<Image> backgroundImageForState(ControlState state) const;

  // Values for the current state.
  std::string currentTitle() const { return titleForState(state()).value_or(""); }
  std::optional<Color> currentTitleColor() const { return titleColorForState(state()); }
  std::optional<Image> currentImage() const { return imageForState(state()); }
  std::optional<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<ImageView> imageView() const { return imageView_; }
  bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool a) { adjustsImageWhenHighlighted_ = a; }
  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets e) { contentInsets_ = e; }
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets e) { titleInsets_ = e; }
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets e) { imageInsets_ = e; }

  // Touch margins: the button takes touches this far beyond its bounds.
  void setEnlargeEdgeWithTop(double top, double right, double bottom, double left);
  Rect enlargedRect() const;
  bool pointInside(Point p) const override;

  void setEnabled(bool e) override;
  void setSelected(bool s) override;
  void setHighlighted(bool h) override;
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;

 private:
  template <class T>
  using PerState = std::map<unsigned, T>;
  template <class T>
  static std::optional<T> lookup(const PerState<T>& m, ControlState state);
  void refresh();

  Type type_ = Type::Custom;
  PerState<std::string> titles_;
  PerState<AttributedString> attributedTitles_;
  PerState<Color> titleColors_;
  PerState<Image> images_;
  PerState<Image> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  bool adjustsImageWhenHighlighted_ = true;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
  std::optional<EdgeInsets> touchMargins_;
};

class Switch : public Control {
 public:
  Switch();
  std::string className() const override { return "Switch"; }
  bool isOn() const { return on_; }
  // Sets the value without sending value changed (as the platform does for code).
  void setOn(bool on, bool animated = false);
  std::optional<Color> onTintColor() const { return onTint_; }
  void setOnTintColor(std::optional<Color> c) { onTint_ = c; }

 protected:
  void didTapInside() override;

 private:
  bool on_ = false;
  std::optional<Color> onTint_;
};

}  // namespace platform
