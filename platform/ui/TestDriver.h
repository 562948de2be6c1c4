// Drives a window the way a person would, for tests: find views, tap them through hit testing,
// type through the text inputs' delegate rules, and look at the pages shown.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {

class TestDriver {
 public:
  explicit TestDriver(std::shared_ptr<Window> window) : window_(std::move(window)) {}
  const std::shared_ptr<Window>& window() const { return window_; }

  // ---- finding (in the window's tree, back to front, depth first; visible views only) ----
  // A view showing `text`: a label's text, a text input's text, a button's current title (the
  // button is returned).
  std::shared_ptr<View> findByText(const std::string& text) const;
  std::vector<std::shared_ptr<View>> findAllByText(const std::string& text) const;
  std::shared_ptr<View> findByTag(int tag) const;
  template <class T>
  std::vector<std::shared_ptr<T>> findAll() const {
    std::vector<std::shared_ptr<T>> out;
    walk([&](const std::shared_ptr<View>& v) {
      if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
    });
    return out;
  }
  template <class T>
  std::shared_ptr<T> find() const {
    auto all = findAll<T>();
    return all.empty() ? nullptr : all.front();
  }
  // In the window, with no hidden or fully transparent view on the way up.
  static bool isVisible(const View& v);

  // ---- touching ----
  // The part of `v` on the screen, in window coordinates: clipped by each view around it that
  // clips, and by the window.
  static Rect shownRect(const View& v);
  // A point of `v`'s part on the screen where a finger's touch lands on `v`, inside it, or on the
  // control that shows it: the middle first, then ever farther from it, so a control half covered
  // is touched where it shows. Judged through the window's hit test: whatever stands in front in
  // any layer (a page over it, a browser, a pop-up, a sheet, an alert) counts. With
  // `besideControls` a point landing on a control inside `v` does not count (the row itself is
  // meant, not its button). None when `v` is not in this window or is covered whole.
  std::optional<Point> reachablePoint(const View& v, bool besideControls = false) const;
  // The drawn keyboard does not count here (the console puts it away before it taps); tap() counts
  // it.
  //
  // Taps `v` where a finger reaches it (reachablePoint), above the drawn keyboard, which lies in
  // front of every view and takes the touches on it; else at its centre (through hit testing, so
  // whatever lies on top there gets it, and on the keyboard the key there is pressed). Returns
  // whether the touch landed on `v`, inside it, or on the control that shows it. While
  // waitsForComingPages is on, a person's aim at a view waits for a page still coming or going to
  // have come or gone (the window takes no touch until then).
  bool tap(const View& v);
  // Tests drive the main queue themselves and turn this on: tap(view) first runs the scheduler
  // (virtual clock or main queue) until the window takes touches, a few seconds at most. tapAt is
  // one touch at one moment and never waits. Off by default: a program's own loop never nests.
  static void setWaitsForComingPages(bool wait);
  bool tapText(const std::string& text);
  // Touch down and up at a window point at this moment; false when nothing there takes touches
  // (nothing does while a page comes or goes).
  bool tapAt(Point p);

  // ---- typing ----
  // Focuses the input (a tap would) and types `text` one character at a time; returns whether
  // every character was accepted.
  bool type(TextField& field, const std::string& text);
  bool type(TextView& view, const std::string& text);
  // Deletes backwards until the text is empty (or a deletion is refused).
  bool clear(TextField& field);
  bool pressReturn(TextField& field);

  // ---- pages ----
  // The pages presented over the root, bottom to top.
  std::vector<std::shared_ptr<ViewController>> presentedPages() const;
  // The page a person sees: the top presented page, through navigation and tab containers.
  std::shared_ptr<ViewController> visiblePage() const;
  // The stack of the navigation controller showing visiblePage() (empty when there is none).
  std::vector<std::shared_ptr<ViewController>> navigationStack() const;
  // Views added to the window directly, above the pages.
  std::vector<std::shared_ptr<View>> overlays() const;

 private:
  void walk(const std::function<void(const std::shared_ptr<View>&)>& visit) const;
  std::optional<Point> pointReaching(const View& v, bool besideControls, bool pastKeyboard) const;
  std::shared_ptr<Window> window_;
};

}  // namespace platform
