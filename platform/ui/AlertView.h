// The platform's alert view and action sheet: a title, a message, numbered buttons and a delegate.
//
// Numbering: an alert's cancel button is 0 and the other buttons follow; without a cancel button
// the others start at 0. An action sheet numbers its destructive button first, then the others,
// then its cancel button last. A tap on a button tells the delegate clickedButtonAtIndex, then
// willDismiss and didDismiss; dismissWithClickedButtonIndex from code sends only the dismissal
// calls. A shown alert stays alive (and listed by visibleSheets) until it is dismissed.
//
// The buttons are always on the screen: an alert's title and message (a sheet's title) get what
// the screen leaves beside the buttons and scroll there when they are longer. A sheet shown over a
// window belongs to the pages beneath: when the window's root page is replaced it leaves with them,
// unanswered (the delegate hears nothing).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"

namespace platform {

class AlertView;
class ActionSheet;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView& a, int index) { (void)a, (void)index; }
  virtual void willDismissWithButtonIndex(AlertView& a, int index) { (void)a, (void)index; }
  virtual void didDismissWithButtonIndex(AlertView& a, int index) { (void)a, (void)index; }
};

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void clickedButtonAtIndex(ActionSheet& s, int index) { (void)s, (void)index; }
  virtual void willDismissWithButtonIndex(ActionSheet& s, int index) { (void)s, (void)index; }
  virtual void didDismissWithButtonIndex(ActionSheet& s, int index) { (void)s, (void)index; }
};

// What alerts and action sheets share: the buttons, showing and dismissal.
class ButtonSheet : public View {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  // "" for an index that has no button.
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  bool isVisible() const { return visible_; }

  // Shows the sheet over the key window (listed as visible even without one), dimming all of it: an
  // alert is a box in the middle, an action sheet rises from the bottom; one button per title.
  void show();
  void dismissWithClickedButtonIndex(int index, bool animated);
  // A person's tap on button `index`; false when the sheet is not shown or has no such button.
  bool tapButtonAtIndex(int index);

  // While shown, the sheet is modal: it takes every touch in its host, so nothing beneath it can be
  // tapped until it is dismissed.
  bool pointInside(Point p) const override;

  // Sheets shown and not yet dismissed, oldest first.
  static std::vector<std::shared_ptr<ButtonSheet>> visibleSheets();
  template <class T>
  static std::shared_ptr<T> topVisible() {
    auto all = visibleSheets();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (auto t = std::dynamic_pointer_cast<T>(*it)) return t;
    }
    return nullptr;
  }

 protected:
  ButtonSheet(std::string title, std::string message);
  void showIn(const std::shared_ptr<View>& host);
  virtual void notifyClicked(int index) = 0;
  virtual void notifyWillDismiss(int index) = 0;
  virtual void notifyDidDismiss(int index) = 0;

  std::string title_;
  std::string message_;
  std::vector<std::string> buttons_;
  int cancelIndex_ = -1;

 private:
  void buildContent(const std::shared_ptr<View>& host);
  void buildAlert();
  void buildActionSheet();
  std::shared_ptr<View> makeBox(Rect frame);
  // A centred text at `y` across the box; its height.
  double addText(View& box, const std::string& text, double y, Font font, Color color);
  void addButton(View& box, int index, Rect frame, bool bold);
  void addSeparator(View& box, Rect frame);
  // Puts the labels of `texts` (`height` tall with their margins) at the top of `box`: as they
  // are when they fit in `room`, else in `texts` scrolling them in `room`. The height they take.
  double placeTexts(View& box, const std::shared_ptr<ScrollView>& texts, double height, double room);
  // No longer shown: off the host and out of the visible list.
  void takeOff();
  bool visible_ = false;
};

class AlertView : public ButtonSheet {
 public:
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);
  std::string className() const override { return "AlertView"; }
  const std::string& message() const { return message_; }
  void setMessage(std::string m) { message_ = std::move(m); }
  // The index of the added button.
  int addButtonWithTitle(std::string title);
  // The first button that is not the cancel button, -1 when there is none.
  int firstOtherButtonIndex() const;
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }

 protected:
  void notifyClicked(int index) override;
  void notifyWillDismiss(int index) override;
  void notifyDidDismiss(int index) override;

 private:
  std::weak_ptr<AlertViewDelegate> delegate_;
};

class ActionSheet : public ButtonSheet {
 public:
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::optional<std::string> cancelButtonTitle,
              std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles);
  std::string className() const override { return "ActionSheet"; }
  int destructiveButtonIndex() const { return destructiveIndex_; }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }
  // Shown over `view`'s window (the key window when it has none).
  void showInView(const std::shared_ptr<View>& view);

 protected:
  void notifyClicked(int index) override;
  void notifyWillDismiss(int index) override;
  void notifyDidDismiss(int index) override;

 private:
  std::weak_ptr<ActionSheetDelegate> delegate_;
  int destructiveIndex_ = -1;
};

}  // namespace platform
