#include "platform/shell/Shell.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <istream>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <streambuf>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Json.h"
#include "platform/services/CodeScanner.h"
#include "platform/services/LocationService.h"
#include "platform/shell/DialNotice.h"
#include "platform/shell/PictureLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ListDriver.h"
#include "platform/ui/ListScrollView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"

namespace platform {

namespace {

constexpr Seconds kLongestWait = 3600;
constexpr double kShotScale = 2;
constexpr double kPageScroll = 0.8;  // of the visible height

const char* kHelp =
    "commands:\n"
    "  tap HANDLE              tap a button, tab, switch, field or row\n"
    "  type HANDLE TEXT        replace a text field's text with TEXT\n"
    "  scroll HANDLE up|down|N scroll a table or scroll view (N points down, -N up)\n"
    "  back                    close what a page put over the window, else the top page\n"
    "                          (nothing while an alert shows: answer it)\n"
    "  home                    close every page over the first one\n"
    "  open CLASS              open a new page of that class\n"
    "  pick [FILE]             give the image picker a sample picture (or a PNG/JPEG file)\n"
    "  pick WHEEL COLUMN ROW   turn a wheel's column to that row (both counted from 1)\n"
    "  delete HANDLE           swipe a table row aside and tap its delete button\n"
    "  scan TEXT               show the camera a code holding TEXT\n"
    "  push JSON               deliver a push message with that payload\n"
    "  location LAT LON [CITY] put the device at that place (in CITY, for the city lookup)\n"
    "  wait SECONDS            let the app run\n"
    "  shot FILE.png           save a picture of the screen\n"
    "  screen                  print the screen again\n"
    "  help                    this list\n"
    "  quit                    leave\n";

// Passes text on to `target` with every control character made visible, so that nothing the
// app shows (a server's text among it) can move the cursor, clear, recolour or retitle the
// terminal, nor turn the order of what follows it on the line: a C0 control or DEL becomes \xHH,
// a C1 control (U+0080 to U+009F) \u00HH, a bidirectional control (the embeddings, overrides and
// isolates U+202A to U+202E and U+2066 to U+2069, the marks U+200E, U+200F and U+061C) \uHHHH,
// and a byte that is not part of well-formed UTF-8 \xHH. Only the line break goes through; the
// console's own lines end with it.
class ControlEscapingBuffer : public std::streambuf {
 public:
  explicit ControlEscapingBuffer(std::ostream& target) : target_(target) {}

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    put(static_cast<unsigned char>(traits_type::to_char_type(ch)));
    return ch;
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) put(static_cast<unsigned char>(text[i]));
    return n;
  }
  int sync() override {
    target_.flush();
    return target_ ? 0 : -1;
  }

 private:
  void hex(const char* prefix, unsigned value) {
    static const char kDigits[] = "0123456789abcdef";
    target_ << prefix << kDigits[(value >> 4) & 0xF] << kDigits[value & 0xF];
  }
  static bool isBidiControl(unsigned cp) {
    return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
  }
  // The code point of the whole character in pending_.
  unsigned codePoint() const {
    const auto lead = static_cast<unsigned char>(pending_[0]);
    unsigned cp = pending_.size() == 2 ? lead & 0x1Fu : pending_.size() == 3 ? lead & 0x0Fu : lead & 0x07u;
    for (std::size_t i = 1; i < pending_.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(pending_[i]) & 0x3Fu);
    return cp;
  }
  // The bytes of a character that broke off are shown one by one.
  void dropPending() {
    for (unsigned char b : pending_) hex("\\x", b);
    pending_.clear();
    expected_ = 0;
  }
  void put(unsigned char c) {
    if (!pending_.empty()) {
      // The second byte of a three- or four-byte character has a narrower range (no overlong
      // forms, no surrogates, nothing past U+10FFFF).
      const auto lead = static_cast<unsigned char>(pending_[0]);
      unsigned char lo = 0x80, hi = 0xBF;
      if (pending_.size() == 1) {
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
      }
      if (c >= lo && c <= hi) {
        pending_ += static_cast<char>(c);
        if (pending_.size() < expected_) return;
        if (lead == 0xC2 && static_cast<unsigned char>(pending_[1]) <= 0x9F) {
          hex("\\u00", static_cast<unsigned char>(pending_[1]));  // a C1 control
        } else if (const unsigned cp = codePoint(); isBidiControl(cp)) {
          hex("\\u", cp >> 8);
          hex("", cp & 0xFF);
        } else {
          target_ << pending_;
        }
        pending_.clear();
        expected_ = 0;
        return;
      }
      dropPending();
    }
    if (c == '\n' || (c >= 0x20 && c < 0x7F)) {
      target_.put(static_cast<char>(c));
    } else if (c >= 0xC2 && c <= 0xF4) {
      pending_ = std::string(1, static_cast<char>(c));
      expected_ = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    } else {
      hex("\\x", c);  // a C0 control, DEL, or a byte that cannot start a character
    }
  }

  std::ostream& target_;
  std::string pending_;  // the first bytes of a character still arriving
  std::size_t expected_ = 0;
};

std::string oneLine(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return s;
}

std::string dots(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) out += "\u2022";  // one dot per character
  }
  return out;
}

Rect intersection(Rect a, Rect b) {
  const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  return x1 > x0 && y1 > y0 ? Rect::make(x0, y0, x1 - x0, y1 - y0) : Rect{};
}

// The texts of the labels beneath `v` that are visible, joined.
void collectTexts(const View& v, std::string& out) {
  if (v.isHidden() || v.alpha() < 0.01) return;
  if (auto* l = dynamic_cast<const Label*>(&v); l && !l->text().empty()) {
    out += (out.empty() ? "" : " | ") + oneLine(l->text());
  }
  for (const auto& s : v.subviews()) collectTexts(*s, out);
}

std::string rowText(const TableViewCell& cell) {
  std::string t;
  collectTexts(cell, t);
  return t.empty() ? "(row)" : t;
}

std::shared_ptr<TableView> tableOf(const View& cell) {
  for (auto s = cell.superview(); s; s = s->superview()) {
    if (auto table = std::dynamic_pointer_cast<TableView>(s)) return table;
  }
  return nullptr;
}

// A row as the screen showed it: the table, the row, what it read and the table's rows then.
struct ShownRow {
  std::weak_ptr<TableView> table;
  IndexPath path;
  std::string text;
  std::uint64_t rowsVersion = 0;
};

bool takesTaps(const View& v) {
  for (const auto& g : v.gestureRecognizers()) {
    if (dynamic_cast<const TapGestureRecognizer*>(g.get()) && g->isEnabled()) return true;
  }
  return false;
}

// The picture `pick` hands over without a file: 640 x 480, a diagonal blend of two colours, so it
// has pixels a page can scale, crop or upload.
Image samplePicture() {
  constexpr int kWidth = 640, kHeight = 480;
  std::vector<std::uint8_t> rgba;
  rgba.reserve(std::size_t{kWidth} * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int t = (x + y) * 255 / (kWidth + kHeight - 2);
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(40 + t * 3 / 4), static_cast<std::uint8_t>(90),
                               static_cast<std::uint8_t>(230 - t * 3 / 4), std::uint8_t{255}});
    }
  }
  return *Image::withPixels(kWidth, kHeight, std::move(rgba));
}

// Writes the visible part of a window as lines, giving each element a person can act on a handle.
class ScreenWriter {
 public:
  ScreenWriter(std::map<std::string, std::weak_ptr<View>>& handles, std::map<std::string, ShownRow>& rows)
      : handles_(handles), rows_(rows) {
    handles_.clear();
    rows_.clear();
  }

  std::string describe(const std::shared_ptr<Window>& shown) {
    window_ = shown;
    Window& window = *shown;
    window.layoutIfNeeded();
    for (const auto& v : window.subviews()) {
      if (window.isPageView(*v)) {
        walk(v, window.bounds(), 0);
        continue;
      }
      // What code put over the pages (alerts, sheets, progress) is set apart under a heading, so
      // a person sees what stands in front of the page; it gets one only when it shows anything.
      const std::string before = out_.str();
      out_.str("");
      walk(v, window.bounds(), 1);
      const std::string shown = out_.str();
      out_.str("");
      out_ << before;
      if (!shown.empty()) out_ << overlayHeading(*v) << '\n' << shown;
    }
    if (window.visibleKeyboardHeight() > 0) line(0, "(keyboard shown)");
    return header_.str() + out_.str();
  }

 private:
  std::string handle(char kind, const std::shared_ptr<View>& v) {
    lastName_.clear();
    // What a finger cannot reach (a list behind another, a control covered by what stands in
    // front) is shown without a handle.
    if (!window_ || !TestDriver(window_).reachablePoint(*v)) return "(out of reach)";
    lastName_ = std::string(1, kind) + std::to_string(++counts_[kind]);
    handles_[lastName_] = v;
    return "[" + lastName_ + "]";
  }
  static std::string overlayHeading(const View& v) {
    if (dynamic_cast<const AlertView*>(&v)) return "~~ alert ~~";
    if (dynamic_cast<const ActionSheet*>(&v)) return "~~ action sheet ~~";
    return "~~ over the page ~~";
  }
  void line(int depth, const std::string& text) { out_ << std::string(static_cast<std::size_t>(depth) * 2, ' ') << text << '\n'; }

  // What a person sees on a control, the one rule every control's line follows (buttons, other
  // controls, views that answer a tap, in the pages, their bars and what stands over them): its
  // title, else the texts on it (inside it, or, for a button, lying where it takes a touch: a tick
  // box's city beside its mark), else its picture's name (its own, one inside it, or the one it is laid
  // over: a reload button over the failure picture), else the text (or placeholder) of the field
  // it stands over, else the text beside it on its line ("☐ beside" it, for an unticked agreement
  // box), else what it
  // shows without a name: a picture (a photo, a banner's picture), or a veil over the whole window
  // (a progress overlay that holds the page). Never a class name.
  static std::string nameOf(const View& v) {
    std::string t;
    auto* button = dynamic_cast<const Button*>(&v);
    if (button) t = oneLine(button->currentTitle());
    if (t.empty()) collectTexts(v, t);
    if (t.empty() && button) t = textsOnTouchArea(*button);
    bool unnamedPicture = false;
    if (t.empty()) t = pictureName(v, unnamedPicture);
    if (t.empty()) {
      if (auto field = fieldUnder(v)) {
        t = oneLine(field->text().empty() ? field->placeholder() : field->isSecureTextEntry() ? dots(field->text()) : field->text());
      }
    }
    if (t.empty()) {
      // A box left unticked says so, so that it reads apart from the text beside it.
      const bool box = button && !button->isSelected() && !button->titleForState(ControlState::Selected).value_or("").empty();
      if (const std::string beside = textBeside(v); !beside.empty()) t = (box ? "☐ beside " : "beside ") + beside;
    }
    if (t.empty() && unnamedPicture) t = "picture";
    if (t.empty()) t = coversWindow(v) ? "veil over the window" : "blank area";
    return t;
  }

  // A control's line: its name, and whether it is off or chosen.
  static std::string controlText(const View& v) {
    std::string t = "(" + nameOf(v) + ")";
    if (auto* c = dynamic_cast<const Control*>(&v)) {
      if (!c->isEnabled()) t += " disabled";
      if (c->isSelected()) t += " selected";
    }
    return t;
  }

  static bool shows(const View& v) { return !v.isHidden() && v.alpha() >= 0.01; }
  static Rect onWindow(const View& v) { return v.convertRectToView(v.bounds(), nullptr); }

  // The picture an image view or a button shows, if any.
  static std::optional<Image> pictureOf(const View& v) {
    if (auto* iv = dynamic_cast<const ImageView*>(&v)) return iv->displayedImage();
    if (auto* b = dynamic_cast<const Button*>(&v)) {
      if (auto img = b->currentImage()) return img;
      return b->currentBackgroundImage();
    }
    return std::nullopt;
  }

  // "image NAME" of the picture `v` shows, else of one inside it, else of the one it lies over
  // (an image view it stands in, or one around it under its middle, the front-most); empty when
  // none has a name. `unnamed` tells whether a picture without a name was met (a downloaded one).
  static std::string pictureName(const View& v, bool& unnamed) {
    std::string found;
    auto consider = [&](const View& x) {
      if (!found.empty() || !shows(x)) return;
      if (auto img = pictureOf(x)) {
        if (img->name().empty()) unnamed = true;
        else found = "image " + img->name();
      }
    };
    consider(v);
    std::function<void(const View&)> inside = [&](const View& x) {
      for (const auto& s : x.subviews()) {
        if (!found.empty() || !shows(*s)) continue;
        consider(*s);
        inside(*s);
      }
    };
    if (found.empty()) inside(v);
    if (!found.empty()) return found;
    const Rect r = onWindow(v);
    const Point middle{r.midX(), r.midY()};
    for (auto around = v.superview(); around && around->superview(); around = around->superview()) {
      if (!shows(*around)) break;
      if (onWindow(*around).contains(middle)) consider(*around);
      if (!found.empty()) return found;
      // The front-most picture beside it under its middle.
      std::string front;
      bool frontUnnamed = false;
      std::function<void(const View&)> search = [&](const View& x) {
        if (&x == &v || !shows(x)) return;
        if (auto img = pictureOf(x); img && onWindow(x).contains(middle)) {
          front = img->name().empty() ? "" : "image " + img->name();
          frontUnnamed = img->name().empty();
        }
        for (const auto& s : x.subviews()) search(*s);
      };
      for (const auto& s : around->subviews()) search(*s);
      unnamed = unnamed || frontUnnamed;
      if (!front.empty()) return front;
    }
    return {};
  }

  // The text of the nearest label on `v`'s line just after it (within a short gap): what an
  // unticked box says it agrees to.
  static std::string textBeside(const View& v) {
    constexpr double kGap = 30;
    auto around = v.superview();
    if (!around) return {};
    const Rect r = onWindow(v);
    std::string best;
    double bestGap = kGap;
    std::function<void(const View&)> search = [&](const View& x) {
      if (&x == &v || !shows(x)) return;
      if (auto* l = dynamic_cast<const Label*>(&x); l && !l->text().empty()) {
        const Rect lr = onWindow(*l);
        const double gap = lr.minX() - r.maxX();
        if (gap >= -1 && gap < bestGap && lr.midY() >= r.minY() && lr.midY() <= r.maxY()) {
          bestGap = gap;
          best = oneLine(l->text());
        }
      }
      for (const auto& s : x.subviews()) search(*s);
    };
    search(*around);
    return best;
  }

  // Whether `v` spreads over the whole window.
  static bool coversWindow(const View& v) {
    auto w = v.window();
    return w && onWindow(v).contains(w->bounds().origin) &&
           onWindow(v).contains({w->bounds().maxX() - 0.5, w->bounds().maxY() - 0.5});
  }

  // The texts of the labels beside `v` whose middle lies where `v` takes a touch.
  static std::string textsOnTouchArea(const Button& b) {
    std::string t;
    std::function<void(const View&)> search = [&](const View& v) {
      if (&v == &b || v.isHidden() || v.alpha() < 0.01) return;
      if (auto* l = dynamic_cast<const Label*>(&v); l && !l->text().empty()) {
        const Rect r = l->convertRectToView(l->bounds(), nullptr);
        if (b.pointInside(b.convertPointFromView({r.midX(), r.midY()}, nullptr))) {
          t += (t.empty() ? "" : " | ") + oneLine(l->text());
        }
      }
      for (const auto& s : v.subviews()) search(*s);
    };
    if (auto around = b.superview()) search(*around);
    return t;
  }

  // The text input a button stands over (a clear button laid over a field that opens a chooser),
  // the nearest one around it whose middle part the button's middle falls on.
  static const TextInputState* fieldUnder(const View& b) {
    const Rect r = b.convertRectToView(b.bounds(), nullptr);
    const Point middle{r.midX(), r.midY()};
    const TextInputState* found = nullptr;
    std::function<void(const View&)> search = [&](const View& v) {
      if (found || &v == &b || v.isHidden() || v.alpha() < 0.01) return;
      const TextInputState* input = dynamic_cast<const TextField*>(&v);
      if (!input) input = dynamic_cast<const TextView*>(&v);
      if (input && v.convertRectToView(v.bounds(), nullptr).contains(middle)) {
        found = input;
        return;
      }
      for (const auto& s : v.subviews()) search(*s);
    };
    for (auto around = b.superview(); around && !found && around->superview(); around = around->superview()) search(*around);
    return found;
  }

  void describeBar(const std::shared_ptr<NavigationBar>& bar) {
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : "  ") + part; };
    auto item = [&](const std::shared_ptr<View>& v) {
      if (v->isHidden() || v->alpha() < 0.01) return;  // a bar button the page hid
      if (auto b = std::dynamic_pointer_cast<Button>(v)) return add(handle('b', b) + " " + controlText(*b));
      std::string t;
      collectTexts(*v, t);
      if (!t.empty()) add(t);
    };
    if (auto back = bar->backButton()) add(handle('b', back) + " < " + oneLine(back->currentTitle()));
    for (auto& v : bar->leftViews()) item(v);
    std::string title;
    if (auto t = bar->titleView()) titleItems(t, title);
    add("== " + title + " ==");
    for (auto& v : bar->rightViews()) item(v);
    header_ << text << '\n';  // the bar heads the screen, whatever its place among the views
  }

  // A title view's texts, and a handle for each button or other control in it (the tabs some
  // pages put in the title).
  void titleItems(const std::shared_ptr<View>& v, std::string& out) {
    if (v->isHidden() || v->alpha() < 0.01) return;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : " | ") + part; };
    if (auto c = std::dynamic_pointer_cast<Control>(v)) return add(handle('b', c) + " " + controlText(*c));
    if (auto l = std::dynamic_pointer_cast<Label>(v); l && !l->text().empty()) add(oneLine(l->text()));
    for (const auto& s : v->subviews()) titleItems(s, out);
  }

  // A wheel: each column's row in the middle, and where it is among the column's rows.
  static std::string wheelColumns(PickerView& picker) {
    std::string text;
    for (int c = 0; c < picker.numberOfComponents(); ++c) {
      const int row = picker.selectedRowInComponent(c);
      const int rows = picker.numberOfRowsInComponent(c);
      text += "  column " + std::to_string(c + 1) + ": ";
      text += row < 0 ? "(no rows)"
                      : "\"" + oneLine(picker.textForRow(row, c)) + "\" (row " + std::to_string(row + 1) + " of " +
                            std::to_string(rows) + ")";
    }
    return text;
  }

  // A list adds each cell and section header it brings on screen after those it already shows,
  // whichever way it scrolled, so what it holds is listed by place, as drawn (top to bottom, then
  // left to right): a section's header above its rows.
  static std::vector<std::shared_ptr<View>> inShownOrder(const View& v) {
    auto subviews = v.subviews();
    if (!dynamic_cast<const ListScrollView*>(&v)) return subviews;
    std::stable_sort(subviews.begin(), subviews.end(), [](const auto& a, const auto& b) {
      const Rect fa = a->frame(), fb = b->frame();
      return fa.minY() != fb.minY() ? fa.minY() < fb.minY() : fa.minX() < fb.minX();
    });
    return subviews;
  }

  void walk(const std::shared_ptr<View>& v, Rect visible, int depth) {
    if (v->isHidden() || v->alpha() < 0.01) return;
    const Rect shown = intersection(v->convertRectToView(v->bounds(), nullptr), visible);
    const bool onScreen = !shown.isEmpty();
    if (v->clipsToBounds() && !onScreen) return;
    const Rect inner = v->clipsToBounds() ? shown : visible;
    auto children = [&](int d) {
      for (const auto& s : inShownOrder(*v)) walk(s, inner, d);
    };
    if (auto bar = std::dynamic_pointer_cast<NavigationBar>(v)) {
      if (onScreen) describeBar(bar);
      return;
    }
    if (!onScreen) return children(depth);
    if (auto cell = std::dynamic_pointer_cast<TableViewCell>(v)) {
      const std::string text = rowText(*cell);
      line(depth, handle('r', cell) + " " + text);
      // The handle stands for this row as it reads now, whatever the cell shows later.
      if (auto table = tableOf(*cell)) {
        if (auto path = table->indexPathForCell(*cell); path && !lastName_.empty()) {
          rows_[lastName_] = {table, *path, text, table->rowsVersion()};
        }
      }
      rowDepth_ = depth + 1;
      for (const auto& s : v->subviews()) walkControlsOnly(s, inner);
      return;
    }
    if (auto table = std::dynamic_pointer_cast<TableView>(v)) {
      line(depth, handle('t', table) + " table");
      return children(depth + 1);
    }
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(v)) {
      line(depth, handle('t', scroll) + " scroll view");
      return children(depth + 1);
    }
    if (auto picker = std::dynamic_pointer_cast<PickerView>(v)) {
      line(depth, handle('w', picker) + " wheel" + wheelColumns(*picker));
      return;
    }
    if (describeControl(v, depth) || describeTappable(v, depth)) return;
    if (auto l = std::dynamic_pointer_cast<Label>(v)) {
      if (!l->text().empty()) line(depth, oneLine(l->text()));
      return children(depth);
    }
    if (auto p = std::dynamic_pointer_cast<ProgressView>(v)) {
      line(depth, "progress " + std::to_string(static_cast<int>(std::lround(p->progress() * 100))) + "%");
      return;
    }
    children(depth);
  }

  // Buttons, switches and text inputs: one line each. Returns whether `v` was one.
  bool describeControl(const std::shared_ptr<View>& v, int depth) {
    if (auto b = std::dynamic_pointer_cast<Button>(v)) {
      line(depth, handle('b', b) + " " + controlText(*b));
      return true;
    }
    if (auto s = std::dynamic_pointer_cast<Switch>(v)) {
      line(depth, handle('s', s) + " switch " + (s->isOn() ? "on" : "off") + (s->isEnabled() ? "" : " disabled"));
      return true;
    }
    const TextInputState* input = nullptr;
    if (auto f = std::dynamic_pointer_cast<TextField>(v)) input = f.get();
    if (auto t = std::dynamic_pointer_cast<TextView>(v)) input = t.get();
    if (input) {
      std::string shown = input->text().empty() ? "(" + oneLine(input->placeholder()) + ")"
                          : input->isSecureTextEntry() ? dots(input->text())
                                                       : "\"" + oneLine(input->text()) + "\"";
      line(depth, handle('f', v) + " field " + shown + (v->isFirstResponder() ? " editing" : ""));
      return true;
    }
    // A control that takes no touch (a toast's layer that leaves the page free) is no control to
    // a finger: what it shows prints as text.
    if (auto c = std::dynamic_pointer_cast<Control>(v); c && c->isUserInteractionEnabled()) {
      // Other controls (a drawn tab bar's cells among them) show their texts and selection.
      line(depth, handle('b', c) + " " + controlText(*c));
      return true;
    }
    return false;
  }

  // A view that answers a tap (a label among them: an agreement's link) is a control to a finger:
  // one line with its texts. Returns whether `v` was one.
  bool describeTappable(const std::shared_ptr<View>& v, int depth) {
    if (!takesTaps(*v)) return false;
    line(depth, handle('b', v) + " " + controlText(*v));
    return true;
  }

  // Inside a row its texts are already printed: only what can be acted on is listed.
  void walkControlsOnly(const std::shared_ptr<View>& v, Rect visible) {
    if (v->isHidden() || v->alpha() < 0.01) return;
    const Rect shown = intersection(v->convertRectToView(v->bounds(), nullptr), visible);
    if (v->clipsToBounds() && shown.isEmpty()) return;
    if (!shown.isEmpty() && (describeControl(v, rowDepth_) || describeTappable(v, rowDepth_))) return;
    for (const auto& s : v->subviews()) walkControlsOnly(s, v->clipsToBounds() ? shown : visible);
  }

  std::shared_ptr<Window> window_;
  std::map<std::string, std::weak_ptr<View>>& handles_;
  std::map<std::string, ShownRow>& rows_;
  std::string lastName_;
  std::map<char, int> counts_;
  std::ostringstream header_;
  std::ostringstream out_;
  int rowDepth_ = 0;
};

// What the input thread and the console share. Lines are read one at a time, when asked for.
struct Reader {
  std::istream* in = nullptr;
  std::mutex mutex;
  std::condition_variable cv;
  bool wanted = false;
  bool stopping = false;
  bool reading = false;
  // Hands a line (nullopt: the input ended) to the main queue; called under `mutex` and never
  // once `stopping` is set.
  std::function<void(std::optional<std::string>)> deliver;
};

void readLines(const std::shared_ptr<Reader>& r) {
  for (;;) {
    {
      std::unique_lock lock(r->mutex);
      r->cv.wait(lock, [&] { return r->wanted || r->stopping; });
      if (r->stopping) return;
      r->wanted = false;
      r->reading = true;
    }
    std::string text;
    const bool ok = static_cast<bool>(std::getline(*r->in, text));
    std::lock_guard lock(r->mutex);
    r->reading = false;
    if (r->stopping) return;
    r->deliver(ok ? std::optional<std::string>(std::move(text)) : std::nullopt);
    if (!ok) return;
  }
}

}  // namespace

struct Shell::Impl : std::enable_shared_from_this<Shell::Impl> {
  std::shared_ptr<Window> window;
  std::istream& in;
  // Everything the console prints goes through here, control characters escaped.
  ControlEscapingBuffer escaping;
  std::ostream out;
  Seconds settle = 0.45;
  ThreadedScheduler* scheduler = nullptr;
  std::shared_ptr<Reader> reader;
  std::map<std::string, std::weak_ptr<View>> handles;
  std::map<std::string, ShownRow> rows;  // what each row handle showed
  bool done = false;
  Shell::PageMaker pageMaker;
  Shell::PagePresenter pagePresenter;
  Shell::PushReceiver pushReceiver;
  std::map<std::string, Shell::LaterCommand> lentCommands;
  std::string lentUsages;
  std::function<void()> quit;  // beside a window: what quit does instead of stopping the loop
  bool inputEnded = false;
  bool goingHome = false;  // `home` is closing pages
  int homeSteps = 0;
  bool hadCamera = false;
  std::unique_ptr<DialNotice> dialler;  // the console is the phone's dialler too
  std::unique_ptr<std::thread> input;

  Impl(std::shared_ptr<Window> w, std::istream& i, std::ostream& o)
      : window(std::move(w)), in(i), escaping(o), out(&escaping) {}

  std::string screen() {
    if (!window) return "(no window)\n";
    return "---- screen ----\n" + ScreenWriter(handles, rows).describe(window) + "----------------\n";
  }
  void printScreen() { out << screen() << std::flush; }

  void askForLine() {
    // Without the reading started (commands performed by the window or a test) nothing is asked.
    if (done || inputEnded || !reader) return;
    out << "> " << std::flush;
    std::lock_guard lock(reader->mutex);
    reader->wanted = true;
    reader->cv.notify_one();
  }

  // Runs `then` on the main queue after `seconds`, if the console is still there.
  void later(Seconds seconds, std::function<void(Impl&)> then) {
    std::weak_ptr<Impl> weak = weak_from_this();
    mainQueue().after(seconds, [weak, then = std::move(then)] {
      if (auto self = weak.lock(); self && !self->done) then(*self);
    });
  }
  // After an action: let the app settle, then show the screen and take the next command.
  void settleThenShow() {
    later(settle, [](Impl& s) {
      // A page still coming or going takes no finger: the screen and the next command wait until
      // it has come or gone.
      std::weak_ptr<Impl> weak = s.weak_from_this();
      auto show = [weak] {
        if (auto self = weak.lock(); self && !self->done) {
          self->printScreen();
          self->askForLine();
        }
      };
      if (s.window) return s.window->whenTakingTouches(show);
      show();
    });
  }

  void stopReading() {
    if (!reader) return;
    std::lock_guard lock(reader->mutex);
    reader->stopping = true;
    reader->cv.notify_one();
  }

  void finish() {
    if (done) return;
    done = true;
    stopReading();
    if (quit) {
      quit();
    } else if (scheduler) {
      scheduler->stop();
    }
  }

  static std::string keyOf(const std::string& name) {
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') return name.substr(1, name.size() - 2);
    return name;
  }

  std::shared_ptr<View> lookup(const std::string& name) {
    auto it = handles.find(keyOf(name));
    auto v = it == handles.end() ? nullptr : it->second.lock();
    if (!v) out << "no element " << name << " on the screen (type 'screen' to see the handles)\n";
    else if (v->window() != window) {
      out << name << " is no longer on the screen\n";
      v.reset();
    }
    return v;
  }

  void handle(const std::optional<std::string>& line) {
    if (done) return;
    if (!line) {
      out << "\n";
      if (!quit) return finish();
      // Beside a window the app goes on; only the reading ends.
      inputEnded = true;
      return stopReading();
    }
    std::istringstream words(*line);
    std::string command;
    words >> command;
    std::string rest;
    std::getline(words >> std::ws, rest);
    if (command.empty()) return askForLine();
    // A command that takes no words does nothing with some: what was meant is not guessed.
    if (static const std::set<std::string> kBare = {"quit", "exit", "help", "screen", "back", "home"};
        kBare.count(command) && !rest.empty()) {
      out << "usage: " << command << "\n";
      return askForLine();
    }
    // A finger waits for a page still coming or going: until then the window takes no touch.
    if (static const std::set<std::string> kTouching = {"tap", "type", "scroll", "pick", "delete"};
        kTouching.count(command) && window && !window->isTakingTouches()) {
      std::weak_ptr<Impl> weak = weak_from_this();
      return window->whenTakingTouches([weak, line] {
        if (auto self = weak.lock(); self && !self->done) self->handle(line);
      });
    }
    if (command == "quit" || command == "exit") {
      out << "bye\n" << std::flush;
      return finish();
    }
    if (command == "help") {
      out << kHelp << lentUsages;
      return askForLine();
    }
    if (command == "screen") {
      printScreen();
      return askForLine();
    }
    if (command == "wait") return wait(rest);
    if (command == "shot") return shot(rest);
    if (command == "back") return backOnceSettled();
    if (command == "home") return home();
    if (command == "tap") return tap(rest) ? settleThenShow() : askForLine();
    if (command == "type") return type(rest) ? settleThenShow() : askForLine();
    if (command == "scroll") return scroll(rest) ? settleThenShow() : askForLine();
    if (command == "open") return open(rest) ? settleThenShow() : askForLine();
    if (command == "pick") return (wheelNamed(rest) ? turnWheel(rest) : pick(rest)) ? settleThenShow() : askForLine();
    if (command == "delete") return deleteRow(rest) ? settleThenShow() : askForLine();
    if (command == "scan") return scan(rest) ? settleThenShow() : askForLine();
    if (command == "push") return push(rest) ? settleThenShow() : askForLine();
    if (command == "location") return location(rest) ? settleThenShow() : askForLine();
    if (auto lent = lentCommands.find(command); lent != lentCommands.end()) {
      auto answered = std::make_shared<bool>(false);
      std::weak_ptr<Impl> weak = weak_from_this();
      auto command = lent->second;  // the command may lend another one meanwhile
      return command(rest, [weak, answered](const std::string& text) {
        if (std::exchange(*answered, true)) return;
        if (auto self = weak.lock(); self && !self->done) {
          self->out << text;
          self->askForLine();
        }
      });
    }
    out << "unknown command '" << command << "' (type 'help')\n";
    askForLine();
  }

  void wait(const std::string& arg) {
    char* end = nullptr;
    const double s = std::strtod(arg.c_str(), &end);
    if (arg.empty() || end == arg.c_str() || *end != '\0' || !std::isfinite(s) || s < 0 || s > kLongestWait) {
      out << "usage: wait SECONDS (0 to 3600)\n";
      return askForLine();
    }
    later(s, [](Impl& i) {
      i.printScreen();
      i.askForLine();
    });
  }

  void shot(const std::string& path) {
    if (path.empty()) {
      out << "usage: shot FILE.png\n";
    } else if (std::string error; PictureLibrary::renderWindowToPng(*window, path, kShotScale, &error)) {
      out << "saved " << path << "\n";
    } else {
      out << "could not save the picture: " << error << "\n";
    }
    askForLine();
  }

  // While an alert shows nothing goes back and nothing in the pages takes a touch: its own
  // buttons close it.
  bool heldByAlert() {
    if (!window->isModalShowing()) return false;
    out << "an alert is showing: answer it with one of its buttons\n";
    return true;
  }

  // Under the card-payment sheet likewise: it is the system's, and only its own buttons close it.
  bool heldBySheet() {
    if (!window->isSystemSheetShowing()) return false;
    out << "a payment sheet is showing: answer it with one of its buttons\n";
    return true;
  }

  // Back while a page is sliding or being presented, or while a tap's feedback is still running
  // (a home button opens its page when its press has played), acts once that has ended, on the
  // page that then shows, as a finger would only reach it then: at once it would pop a stack whose
  // pages are still changing (or find none yet) and leave the arriving page half in.
  void backOnceSettled() {
    std::weak_ptr<Impl> weak = weak_from_this();
    View::whenRunningAnimationsEnd([weak] {
      auto self = weak.lock();
      if (!self || self->done) return;
      whenTransitionsEnd(self->window->rootViewController(), [weak] {
        auto shell = weak.lock();
        if (!shell || shell->done) return;
        shell->back() ? shell->settleThenShow() : shell->askForLine();
      });
    });
  }

  // The back arrow's press: dropped while the window takes no touch.
  void pressBack() {
    if (done || (window && !window->isTakingTouches())) return;
    back() ? settleThenShow() : askForLine();
  }

  bool back() {
    if (heldByAlert() || heldBySheet()) return false;
    // What a page put over the window closes before the page goes back.
    if (window->closeFrontView()) return true;
    auto top = window->topPresentedViewController();
    if (top && top != window->rootViewController()) {
      // The picker's page that opened it waits for its answer: back is its cancel button.
      if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(top); picker && picker->cancel()) return true;
      // A presented stack with pages pushed on it goes back one page, as its back button does;
      // only its first page closes the presentation.
      if (auto stack = std::dynamic_pointer_cast<NavigationController>(top); stack && stack->viewControllers().size() > 1) {
        stack->popViewControllerAnimated(true);
        return true;
      }
      top->dismissViewControllerAnimated(true);
      return true;
    }
    auto page = TestDriver(window).visiblePage();
    auto nav = page ? page->navigationController() : nullptr;
    if (nav && nav->viewControllers().size() > 1) {
      nav->popViewControllerAnimated(true);
      return true;
    }
    out << "there is no page to go back from\n";
    return false;
  }

  // Closes every page over the first page of the stack on screen, in one command: each page
  // presented over the root (an image picker is cancelled), then the pages pushed on the stack
  // that shows, one step at a time, each once no page is sliding or being presented (a page
  // opened from outside may still be on its way in). A page that was waiting for a transition to
  // end comes in meanwhile and is closed too. The screen is printed when only the first page is
  // left.
  void home() {
    if (heldByAlert() || heldBySheet() || goingHome) return askForLine();
    goingHome = true;
    homeSteps = 0;
    homeStep(false);
  }

  // Whether a page stands over the first page of the stack on screen.
  bool overFirstPage() const {
    auto top = window->topPresentedViewController();
    if (top && top != window->rootViewController()) return true;
    auto page = TestDriver(window).visiblePage();
    auto nav = page ? page->navigationController() : nullptr;
    return nav && nav->viewControllers().size() > 1;
  }

  void homeStep(bool moved) {
    std::weak_ptr<Impl> weak = weak_from_this();
    whenTransitionsEnd(window->rootViewController(), [weak, moved] {
      if (auto self = weak.lock(); self && !self->done) self->closeOnePage(moved);
    });
  }

  void closeOnePage(bool moved) {
    constexpr int kMostSteps = 64;  // pages that keep opening others are not chased for ever
    if (window->isModalShowing()) return homeEnded(moved, "an alert is showing: answer it with one of its buttons\n");
    if (window->isSystemSheetShowing()) return homeEnded(moved, "a payment sheet is showing: answer it with one of its buttons\n");
    if (++homeSteps > kMostSteps) return homeEnded(moved, "pages kept opening; home stopped\n");
    auto top = window->topPresentedViewController();
    if (top && top != window->rootViewController()) {
      if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(top); picker && picker->cancel()) {
        return homeStep(true);
      }
      top->dismissViewControllerAnimated(false);
      if (window->topPresentedViewController() == top && !top->isBeingDismissed()) {
        return homeEnded(moved, "the page on top would not close\n");
      }
      return homeStep(true);
    }
    auto page = TestDriver(window).visiblePage();
    auto nav = page ? page->navigationController() : nullptr;
    if (nav && nav->viewControllers().size() > 1) {
      nav->popToRootViewControllerAnimated(false);
      if (nav->viewControllers().size() > 1 && !nav->isTransitioning()) {
        return homeEnded(moved, "the page on top would not close\n");
      }
      return homeStep(true);
    }
    if (!moved) return homeEnded(false, "the first page is already showing\n");
    // A page that was waiting for the closed ones' transitions comes in once the app has run.
    later(settle, [](Impl& s) {
      if (s.overFirstPage() && !s.window->isModalShowing()) return s.homeStep(true);
      s.homeEnded(true, "");
    });
  }

  void homeEnded(bool moved, const std::string& message) {
    goingHome = false;
    out << message;
    if (moved) {
      printScreen();
    }
    askForLine();
  }

  bool tap(const std::string& name) {
    if (name.empty() || name.find(' ') != std::string::npos) {
      out << "usage: tap HANDLE\n";
      return false;
    }
    auto v = lookup(name);
    if (!v) return false;
    if (rows.count(keyOf(name))) return tapRow(name);
    putKeyboardAwayFrom(*v);
    if (!TestDriver(window).tap(*v)) out << "(the tap landed on something in front of " << name << ")\n";
    return true;
  }

  // The cell showing now the row that handle `name` showed when the screen was printed. When the
  // rows changed since (a reload gave the row's place another entry, the row left the screen),
  // the console says so and prints the screen again, for the person to look before tapping: a
  // finger only ever touches what it sees. A row whose own texts changed while the rows stayed
  // (a countdown in it) is still that row.
  std::shared_ptr<TableViewCell> rowAsShown(const std::string& name) {
    const ShownRow& shown = rows.at(keyOf(name));
    auto table = shown.table.lock();
    auto cell = table && table->window() == window ? table->cellForRowAtIndexPath(shown.path) : nullptr;
    if (cell && (table->rowsVersion() == shown.rowsVersion || rowText(*cell) == shown.text)) return cell;
    out << "the rows changed since the screen was printed (" << name << " was: " << shown.text << ")\n";
    printScreen();
    return nullptr;
  }

  // Whether `v` lies in the pages (not in what stands over them on the window).
  bool inPages(const View& v) const {
    std::shared_ptr<const View> top = v.shared_from_this();
    while (top->superview() && top->superview() != window) top = top->superview();
    return top->superview() == window && window->isPageView(*top);
  }

  // A finger on the row the handle showed: on the middle of its part on the screen, through the
  // window, so whatever stands in front there takes the touch. While an alert shows the pages
  // take no touch at all (as back and home do nothing): the alert is answered first.
  bool tapRow(const std::string& name) {
    auto cell = rowAsShown(name);
    if (!cell) return false;
    if (inPages(*cell) && heldByAlert()) return false;
    putKeyboardAwayFrom(*cell);
    const TestDriver finger(window);
    const Rect r = TestDriver::shownRect(*cell);
    if (r.isEmpty()) {
      out << name << " is no longer on the screen\n";
      return false;
    }
    // Where the row shows past what stands in front of it (a list beside it, a bar over the
    // list's top), the middle first; never on another row.
    if (auto p = finger.reachablePoint(*cell, true)) {
      // Through the window: what was put over the pages since takes the touch.
      if (auto hit = window->hitTest(*p); !hit || !hit->isDescendantOfView(*cell)) {
        out << "(the tap landed on something in front of " << name << ")\n";
      }
      window->touchDown(*p);
      window->touchUp(*p);
      return true;
    }
    if (finger.reachablePoint(*cell)) {
      // Only the row's own controls show: the handle names the row, which is tapped beside them.
      auto table = tableOf(*cell);
      auto path = table ? table->indexPathForCell(*cell) : std::nullopt;
      if (path && table->tapRowAtIndexPath(*path)) return true;
    }
    out << name << " cannot be touched: what stands in front of it covers all of it\n";
    return false;
  }

  // The console draws no keyboard to tap past: a handle under the keyboard is tapped once editing
  // has ended, as a person puts the keyboard away first (a tap there would type instead).
  void putKeyboardAwayFrom(const View& v) {
    const Rect keys = window->keyboardFrame();
    const Rect r = v.convertRectToView(v.bounds(), nullptr);
    if (!keys.contains({r.midX(), r.midY()})) return;
    if (auto editing = window->firstResponder()) editing->resignFirstResponder();
  }

  bool type(const std::string& args) {
    const auto space = args.find(' ');
    if (space == std::string::npos) {
      out << "usage: type HANDLE TEXT\n";
      return false;
    }
    const std::string name = args.substr(0, space);
    auto v = lookup(name);
    if (!v) return false;
    const std::string text = args.substr(space + 1);
    auto f = std::dynamic_pointer_cast<TextField>(v);
    auto t = std::dynamic_pointer_cast<TextView>(v);
    if (!f && !t) {
      out << name << " is not a text field\n";
      return false;
    }
    // As a person would: into the field, delete what it holds, then type the new text.
    TestDriver driver(window);
    auto replace = [&](auto& input) {
      if (!input.becomeFirstResponder()) return false;
      while (!input.text().empty()) {
        if (!input.deleteBackward()) {
          out << "(the field kept some of its text)\n";
          break;
        }
      }
      return driver.type(input, text);
    };
    if (!(f ? replace(*f) : replace(*t))) out << "(the field did not take all of the text)\n";
    return true;
  }

  // Pushes a new page of `className` on the navigation stack on screen when that stack is not a
  // tab's; otherwise presents it in a navigation controller of its own over the page on screen.
  bool open(const std::string& className) {
    if (className.empty() || className.find(' ') != std::string::npos) {
      out << "usage: open CLASS\n";
      return false;
    }
    if (!pageMaker) {
      out << "this console cannot open pages by class\n";
      return false;
    }
    auto page = pageMaker(className);
    if (!page) {
      out << "no page class " << className << " is registered\n";
      return false;
    }
    auto visible = TestDriver(window).visiblePage();
    auto nav = visible ? visible->navigationController() : nullptr;
    // A stack that is not a tab's (a presented one, or the only one) takes the page as its own.
    if (nav && !nav->tabBarController()) {
      nav->pushViewController(page, true);
      return true;
    }
    // A tab's pages stay under the tab bar: the page comes in a stack of its own, with its bar,
    // over them (and the tab bar), as a tab page opens its pages.
    auto over = visible ? visible : window->topPresentedViewController();
    if (!over) {
      out << "there is no page to open " << className << " from\n";
      return false;
    }
    auto stack = NavigationController::make(page);
    // A page that is first of its stack where the app shows it (a tab's page) puts no back
    // button in its bar; here it came over another page, so it gets one that takes it away.
    page->view();
    if (page->navigationItem().leftBarButtonItems().empty()) {
      std::weak_ptr<ViewController> weakStack = stack;
      page->navigationItem().setLeftBarButtonItem(BarButtonItem::withTitle("返回", [weakStack] {
        if (auto s = weakStack.lock(); s && !s->isBeingDismissed()) s->dismissViewControllerAnimated(true);
      }));
    }
    if (pagePresenter) {
      pagePresenter(*over, stack);
    } else {
      over->presentViewController(stack, true);
    }
    return true;
  }

  // Whether `args` begins with the handle of a wheel on the screen (then `pick` turns it).
  bool wheelNamed(const std::string& args) {
    std::string name = args.substr(0, args.find(' '));
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    auto it = handles.find(name);
    return it != handles.end() && std::dynamic_pointer_cast<PickerView>(it->second.lock()) != nullptr;
  }

  // Turns a wheel's column to a row, as a finger does: the row is picked and the page hears it.
  bool turnWheel(const std::string& args) {
    std::istringstream words(args);
    std::string name, extra;
    long column = 0, row = 0;
    if (!(words >> name >> column >> row) || (words >> extra)) {
      out << "usage: pick WHEEL COLUMN ROW (counted from 1)\n";
      return false;
    }
    auto picker = std::dynamic_pointer_cast<PickerView>(lookup(name));
    if (!picker) return false;
    if (column < 1 || column > picker->numberOfComponents()) {
      out << name << " has columns 1 to " << picker->numberOfComponents() << "\n";
      return false;
    }
    const int c = static_cast<int>(column - 1);
    const int rows = picker->numberOfRowsInComponent(c);
    if (row < 1 || row > rows) {
      out << "column " << column << " of " << name << " has rows 1 to " << rows << "\n";
      return false;
    }
    picker->userSelectRow(static_cast<int>(row - 1), c);
    return true;
  }

  // Swipes a row aside through the window, as a finger does, and taps the delete button it shows.
  bool deleteRow(const std::string& name) {
    if (name.empty() || name.find(' ') != std::string::npos) {
      out << "usage: delete HANDLE\n";
      return false;
    }
    auto v = lookup(name);
    if (!v) return false;
    if (!std::dynamic_pointer_cast<TableViewCell>(v) || !tableOf(*v)) {
      out << name << " is not a table row\n";
      return false;
    }
    auto cell = rows.count(keyOf(name)) ? rowAsShown(name) : std::dynamic_pointer_cast<TableViewCell>(v);
    if (!cell) return false;
    if (inPages(*cell) && heldByAlert()) return false;
    auto table = tableOf(*cell);
    if (!cell->isShowingDeleteConfirmation()) {
      table->endSwipe();  // another row's button closes first, as any touch on the list does
      const Rect b = cell->bounds();
      const Point from = cell->convertPointToView({b.midX() + b.width() / 4, b.midY()}, nullptr);
      constexpr int kSteps = 4;
      const double travel = b.width() / 2;
      window->touchDown(from);
      for (int i = 1; i <= kSteps; ++i) window->touchMove({from.x - travel * i / kSteps, from.y});
      window->touchUp({from.x - travel, from.y});
    }
    auto button = cell->deleteConfirmationButton();
    if (!button) {
      out << name << " cannot be deleted\n";
      return false;
    }
    putKeyboardAwayFrom(*button);
    if (!TestDriver(window).tap(*button)) out << "(the tap landed on something in front of the delete button)\n";
    return true;
  }

  bool pick(const std::string& path) {
    auto picker = std::dynamic_pointer_cast<ImagePickerController>(window->topPresentedViewController());
    if (!picker) {
      out << "no image picker is open\n";
      return false;
    }
    std::optional<Image> image;
    if (path.empty()) {
      image = samplePicture();
    } else {
      std::ifstream file(path, std::ios::binary);
      if (!file) {
        out << "cannot read " << path << "\n";
        return false;
      }
      image = Image::fromData(std::string(std::istreambuf_iterator<char>(file), {}));
      if (!image) {
        out << path << " is not a PNG or JPEG picture\n";
        return false;
      }
    }
    if (!picker->pickImage(*image)) {
      out << "the image picker is not on the screen yet\n";
      return false;
    }
    return true;
  }

  bool scan(const std::string& text) {
    if (text.empty()) {
      out << "usage: scan TEXT\n";
      return false;
    }
    auto* scanner = dynamic_cast<ScriptedCodeScanner*>(&codeScanner());
    if (!scanner || !scanner->injectCode(text)) {
      out << "no page is reading codes\n";
      return false;
    }
    return true;
  }

  bool push(const std::string& text) {
    if (!pushReceiver) {
      out << "this console cannot deliver push messages\n";
      return false;
    }
    auto payload = parseJsonValue(text).value_or(Json());
    if (!payload.is_object()) {
      out << "usage: push JSON (an object, e.g. push {\"aps\":{\"alert\":\"...\"}})\n";
      return false;
    }
    pushReceiver(payload);
    return true;
  }

  // The device's place: location services on and allowed, each start of updating delivers it,
  // and the city lookup answers CITY (or fails when none is given).
  bool location(const std::string& args) {
    std::istringstream words(args);
    double latitude = 0, longitude = 0;
    std::string city;
    if (!(words >> latitude >> longitude) || !std::isfinite(latitude) || !std::isfinite(longitude) ||
        std::abs(latitude) > 90 || std::abs(longitude) > 180) {
      out << "usage: location LAT LON [CITY] (degrees, e.g. location 39.9 116.4 北京)\n";
      return false;
    }
    std::getline(words >> std::ws, city);
    auto* scripted = dynamic_cast<ScriptedLocationService*>(&locationService());
    if (!scripted) {
      out << "this device's location cannot be set\n";
      return false;
    }
    scripted->setLocationServicesEnabled(true);
    scripted->setAuthorizationStatus(LocationAuthorization::AuthorizedWhenInUse);
    scripted->scriptLocation({latitude, longitude});
    if (city.empty()) {
      scripted->scriptGeocode({LocationError{1, "no city is known for this place"}, ""});
    } else {
      scripted->scriptGeocode({std::nullopt, city});
    }
    out << "the device is at " << latitude << ", " << longitude << (city.empty() ? "" : " in " + city) << "\n";
    return true;
  }

  bool scroll(const std::string& args) {
    std::istringstream words(args);
    std::string name, amount, extra;
    words >> name >> amount;
    // Words it does not take (`up 100000`) would leave the list somewhere the person did not ask.
    if (name.empty() || amount.empty() || (words >> extra)) {
      out << "usage: scroll HANDLE up|down|N\n";
      return false;
    }
    auto v = lookup(name);
    if (!v) return false;
    auto s = std::dynamic_pointer_cast<ScrollView>(v);
    if (!s) {
      out << name << " does not scroll\n";
      return false;
    }
    double dy = 0;
    if (amount == "down") {
      dy = s->bounds().height() * kPageScroll;
    } else if (amount == "up") {
      dy = -s->bounds().height() * kPageScroll;
    } else {
      char* end = nullptr;
      dy = std::strtod(amount.c_str(), &end);
      if (end == amount.c_str() || *end != '\0' || !std::isfinite(dy) || std::abs(dy) > 1e6) {
        out << "usage: scroll HANDLE up|down|N\n";
        return false;
      }
    }
    // A finger moving up moves the content down the page.
    if (!ListDriver::drag(*s, 0, -dy)) {
      const Point o = s->contentOffset();
      s->setContentOffset(s->clampedContentOffset({o.x, o.y + dy}));
    }
    return true;
  }
};

Shell::Shell(std::shared_ptr<Window> window, std::istream& in, std::ostream& out)
    : impl_(std::make_shared<Impl>(std::move(window), in, out)) {}

Shell::~Shell() {
  end();
  impl_->done = true;
}

void Shell::setPageMaker(PageMaker maker) { impl_->pageMaker = std::move(maker); }

void Shell::setPagePresenter(PagePresenter presenter) { impl_->pagePresenter = std::move(presenter); }

void Shell::setPushReceiver(PushReceiver receiver) { impl_->pushReceiver = std::move(receiver); }

void Shell::addCommand(const std::string& name, const std::string& usage, Command command) {
  if (!command) return;
  addCommand(name, usage, LaterCommand([command = std::move(command)](const std::string& args, Answer answer) {
    answer(command(args));
  }));
}

void Shell::addCommand(const std::string& name, const std::string& usage, LaterCommand command) {
  static const std::set<std::string> kOwn = {"tap",  "type", "scroll", "back",   "home", "open", "pick", "delete", "scan",
                                             "push", "location", "wait", "shot", "screen", "help", "quit", "exit"};
  if (name.empty() || kOwn.count(name) || !command) return;
  impl_->lentCommands[name] = std::move(command);
  impl_->lentUsages += "  " + usage + "\n";
}

void Shell::setSettleTime(Seconds s) { impl_->settle = std::isfinite(s) && s >= 0 ? s : impl_->settle; }

std::string Shell::screen() { return impl_->screen(); }

// What run() and start() share: checks, the camera, and the reading thread. False, with a
// message, when the console cannot start.
bool Shell::begin() {
  auto* threaded = dynamic_cast<ThreadedScheduler*>(&scheduler());
  if (!threaded) {
    impl_->out << "the console needs the threaded scheduler installed\n" << std::flush;
    return false;
  }
  if (!impl_->window) {
    impl_->out << "the console has no window to show\n" << std::flush;
    return false;
  }
  Impl& self = *impl_;
  self.scheduler = threaded;
  // The console is the camera.
  if (auto* scanner = dynamic_cast<ScriptedCodeScanner*>(&codeScanner())) scanner->setCameraAvailable(true);
  self.hadCamera = ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera);
  ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, true);
  std::weak_ptr<Impl> weak = impl_;
  // The console is the phone's dialler, and says where the app sent the person outside itself.
  self.dialler = std::make_unique<DialNotice>([weak](const std::string& url) {
    mainQueue().async([weak, url] {
      if (auto s = weak.lock(); s && !s->done) s->out << "(opened outside: " << url << ")\n" << std::flush;
    });
  });
  self.done = false;
  self.inputEnded = false;
  self.reader = std::make_shared<Reader>();
  self.reader->in = &self.in;
  std::shared_ptr<Queue> main = threaded->mainQueue();
  self.reader->deliver = [weak, main](std::optional<std::string> line) {
    main->async([weak, line = std::move(line)] {
      if (auto s = weak.lock()) s->handle(line);
    });
  };
  self.input = std::make_unique<std::thread>(readLines, self.reader);
  main->async([weak] {
    if (auto s = weak.lock()) {
      s->out << "type 'help' for the commands\n";
      s->printScreen();
      s->askForLine();
    }
  });
  return true;
}

void Shell::end() {
  Impl& self = *impl_;
  if (!self.input) return;
  self.done = true;
  self.stopReading();
  bool blocked;
  {
    std::lock_guard lock(self.reader->mutex);
    blocked = self.reader->reading;
    self.reader->deliver = nullptr;
  }
  // A thread blocked reading a terminal cannot be woken; it ends with the process and will never
  // hand over what it reads (the reader is stopping).
  if (blocked) {
    self.input->detach();
  } else {
    self.input->join();
  }
  self.input.reset();
  self.scheduler = nullptr;
  ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, self.hadCamera);
  self.dialler.reset();
}

bool Shell::run() {
  impl_->quit = nullptr;
  if (!begin()) return false;
  impl_->scheduler->run();
  impl_->finish();
  end();
  return true;
}

bool Shell::start(std::function<void()> quit) {
  if (impl_->input) return false;
  impl_->quit = quit ? std::move(quit) : [] {};
  return begin();
}

void Shell::stop() { end(); }

void Shell::perform(const std::string& line) { impl_->handle(line); }

void Shell::pressBack() { impl_->pressBack(); }

}  // namespace platform
