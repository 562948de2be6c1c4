// The themed modal alert the app's alerts are built on: a title, a message and a row of buttons
// on a panel whose look (colours, fonts, margins, per-button themes) is set before it shows.
//
// Buttons are numbered in order: the cancel button is 0 when there is one, the other titles
// follow. Two buttons stand side by side (cancel on the left), one spans the panel, more are
// stacked. While shown, a backdrop over the whole window takes every touch beside the panel and
// ignores it: only a button closes the alert, and its completion then runs once.
//
// The buttons are always on the screen: title and message get what the screen leaves beside the
// buttons (less a margin above and below), and scroll there when they are longer.
//
// An alert belongs to the pages it was shown over: when the window's root page is replaced (a
// session expiry, a sign-out) it leaves with them, unanswered.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace app {

class ThemedAlertView;

class ThemedAlertViewDelegate {
 public:
  virtual ~ThemedAlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(ThemedAlertView& alert, int buttonIndex) = 0;
};

struct AlertTheme {
  double minimumContentWidth = 270;
  platform::Color backgroundColor = platform::Color::rgb(245, 245, 245);
  platform::Color titleColor = platform::Color::black();
  platform::Font titleFont = platform::Font::boldSystem(17);
  platform::EdgeInsets titleMargins{20, 15, 4, 15};
  platform::Color messageColor = platform::Color::black();
  platform::Font messageFont = platform::Font::system(15);
  platform::TextAlignment messageAlignment = platform::TextAlignment::Center;
  platform::EdgeInsets messageMargins{4, 15, 20, 15};
  double separatorLineWidth = 0.5;
  platform::Color separatorLineColor = platform::Color::rgb(200, 200, 200);
  double cornerRadius = 7;

  static AlertTheme defaultTheme() { return {}; }
};

struct AlertButtonTheme {
  double height = 44;
  platform::EdgeInsets margins;
  platform::Color backgroundColor = platform::Color::rgb(245, 245, 245);
  platform::Color highlightedBackgroundColor = platform::Color::rgb(225, 225, 225);
  platform::Color borderColor = platform::Color::rgb(200, 200, 200);
  double borderWidth = 0;
  platform::Color textColor = platform::Color::rgb(0, 122, 255);
  platform::Font font = platform::Font::system(17);
};

class ThemedAlertView : public platform::View {
 public:
  using Completion = std::function<void(ThemedAlertView& alert, int buttonIndex)>;

  // Empty titles mean none: no title label text, no message, no cancel button.
  ThemedAlertView(std::string title, std::string message, std::weak_ptr<ThemedAlertViewDelegate> delegate,
                  std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);
  static std::shared_ptr<ThemedAlertView> initWithTitle(std::string title, std::string message,
                                                        std::weak_ptr<ThemedAlertViewDelegate> delegate,
                                                        std::string cancelButtonTitle,
                                                        std::vector<std::string> otherButtonTitles);
  std::string className() const override { return "ThemedAlertView"; }

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }

  AlertTheme& alertTheme() { return theme_; }
  void setButtonTheme(int index, AlertButtonTheme theme) { buttonThemes_[index] = std::move(theme); }
  const AlertButtonTheme* buttonTheme(int index) const;
  // Applies the alert theme and the button themes to the panel's views.
  void applyTheme();

  std::shared_ptr<platform::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<platform::Label> messageLabel() const { return messageLabel_; }
  // The area that scrolls title and message; they are in it only while they do not fit the screen.
  std::shared_ptr<platform::ScrollView> textArea() const { return textArea_; }
  // Null for an index without a button.
  std::shared_ptr<platform::Button> buttonAtIndex(int index) const;

  // Shows the alert over the key window. An alert without any button is not shown (nothing could
  // close it); one already showing is not shown twice.
  void show();
  void showWithCompletion(Completion completion);
  // The alert speaks of `page` only: it shows only while that page is in front, hides (taking no
  // touch) while another page stands over it, shows again, still waiting for its answer, when the
  // page is in front again, and goes unanswered once the page has gone. Without it an alert is the
  // app's and stays over whatever page comes. Before or after it shows.
  void belongTo(platform::ViewController& page);
  bool isVisible() const { return !backdrop_.expired(); }
  // Closes the alert as a tap on the button would (the completion and the delegate are told).
  void dismissWithClickedButtonIndex(int index);

  void layoutSubviews() override;

 private:
  void buttonTapped(int index);
  // Takes the alert off the window without an answer.
  void withdraw();

  std::string title_, message_;
  std::weak_ptr<ThemedAlertViewDelegate> delegate_;
  bool hasCancel_ = false;
  AlertTheme theme_;
  std::map<int, AlertButtonTheme> buttonThemes_;
  std::shared_ptr<platform::Label> titleLabel_, messageLabel_;
  std::shared_ptr<platform::ScrollView> textArea_;
  std::vector<std::shared_ptr<platform::Button>> buttons_;
  std::vector<std::shared_ptr<platform::View>> separators_;
  // The window owns the backdrop, and the backdrop the panel: a panel that owned its backdrop
  // would keep both alive after the window that showed them is gone.
  std::weak_ptr<platform::View> backdrop_;
  Completion completion_;
  std::weak_ptr<platform::ViewController> owner_;
};

}  // namespace app
