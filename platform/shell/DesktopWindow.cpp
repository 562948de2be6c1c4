#include "platform/shell/DesktopWindow.h"

#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/dispatch/ThreadedScheduler.h"
#include "platform/foundation/Environment.h"
#include "platform/render/Render.h"
#include "platform/shell/DialNotice.h"
#include "platform/shell/ScrollWheel.h"
#include "platform/shell/Shell.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextInput.h"

// Last: Xlib's macros (None, Always...) would clash with the names above.
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The smallest the phone is shown: half a point a pixel.
constexpr double kSmallestScale = 0.5;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// What the scheduler's wake-up (on any thread) and GTK's idle callback (on the main thread) share.
struct Pump {
  std::atomic<bool> pending{false};
  DesktopWindow::Impl* impl = nullptr;  // main thread only; null once the window is gone
};

// Without a GPU, GTK's GL renderer runs in software and sends the whole window to the display each
// frame, several times the app's own drawing; its cairo renderer paints just the changed tiles of
// the app's picture as they are. Someone who set GSK_RENDERER chose already.
void chooseRenderer() {
  if (g_getenv("GSK_RENDERER")) return;
  bool gpu = false;
  if (GDir* dri = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dri)) gpu = gpu || g_str_has_prefix(name, "renderD");
    g_dir_close(dri);
  }
  if (!gpu) g_setenv("GSK_RENDERER", "cairo", FALSE);
}

// The phone's picture handed to GTK in tiles. Each frame the app draws the whole screen into an
// image of its own; only the tiles whose pixels changed become new render nodes, and a tile that
// did not change is handed over as the very node of the last frame. GTK compares each frame's
// nodes with the last frame's and repaints only where they differ, so a price that changes
// repaints the few tiles it sits in. (A cairo drawing handed to GTK as one node is replayed
// operation by operation into the display every frame, its pictures uploaded again each time.)
//
// The node kind follows the renderer: GL keeps a texture node's texture on the graphics side, so
// an unchanged tile costs it nothing; the cairo renderer converts every texture it draws pixel by
// pixel on each frame, damaged or not, but paints an image held by a cairo node as it is.
class TiledScreen {
 public:
  static constexpr int kTileWidth = 128;
  static constexpr int kTileHeight = 64;

  TiledScreen() = default;
  TiledScreen(const TiledScreen&) = delete;
  TiledScreen& operator=(const TiledScreen&) = delete;
  ~TiledScreen() { reset(0, 0); }

  // Draws a `width` x `height` pixel picture with `paint` and appends its tiles to `snapshot`,
  // `pixelsPerUnit` pixels to one of the snapshot's units; `textures` picks texture nodes over
  // cairo nodes.
  template <typename Paint>
  void snapshot(GtkSnapshot* snapshot, int width, int height, double pixelsPerUnit, bool textures, Paint&& paint) {
    if (width <= 0 || height <= 0) return;
    if (width != width_ || height != height_ || pixelsPerUnit != pixelsPerUnit_ || textures != textures_ ||
        !current_ || !previous_) {
      reset(width, height);
      pixelsPerUnit_ = pixelsPerUnit;
      textures_ = textures;
    }
    if (!current_ || !previous_) return;
    cairo_t* cr = cairo_create(current_);
    paint(cr);  // over every pixel: a screen is opaque
    cairo_destroy(cr);
    cairo_surface_flush(current_);

    const unsigned char* now = cairo_image_surface_get_data(current_);
    const unsigned char* before = cairo_image_surface_get_data(previous_);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(current_));
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column) {
        const int x = column * kTileWidth, y = row * kTileHeight;
        const int w = std::min(kTileWidth, width - x), h = std::min(kTileHeight, height - y);
        GskRenderNode*& tile = tiles_[static_cast<std::size_t>(row * columns_ + column)];
        const std::size_t first = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
        bool changed = tile == nullptr;
        for (int line = 0; line < h && !changed; ++line) {
          const std::size_t at = first + static_cast<std::size_t>(line) * stride;
          changed = std::memcmp(now + at, before + at, static_cast<std::size_t>(w) * 4) != 0;
        }
        if (changed) {
          if (tile) gsk_render_node_unref(tile);
          const graphene_rect_t bounds = GRAPHENE_RECT_INIT(
              static_cast<float>(x / pixelsPerUnit), static_cast<float>(y / pixelsPerUnit),
              static_cast<float>(w / pixelsPerUnit), static_cast<float>(h / pixelsPerUnit));
          tile = makeNode(now + first, stride, w, h, bounds);
        }
        if (tile) gtk_snapshot_append_node(snapshot, tile);
      }
    }
    std::swap(current_, previous_);
  }

 private:
  GskRenderNode* makeNode(const unsigned char* data, std::size_t stride, int w, int h, const graphene_rect_t& bounds) const {
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    if (textures_) {
      auto* pixels = static_cast<unsigned char*>(g_malloc(rowBytes * static_cast<std::size_t>(h)));
      for (int line = 0; line < h; ++line) {
        std::memcpy(pixels + rowBytes * static_cast<std::size_t>(line), data + stride * static_cast<std::size_t>(line), rowBytes);
      }
      GBytes* bytes = g_bytes_new_take(pixels, rowBytes * static_cast<std::size_t>(h));
      // cairo's ARGB32 in memory is GDK's default format: premultiplied B, G, R, A on this byte order.
      GdkTexture* texture = gdk_memory_texture_new(w, h, GDK_MEMORY_DEFAULT, bytes, rowBytes);
      g_bytes_unref(bytes);
      GskRenderNode* node = gsk_texture_node_new(texture, &bounds);
      g_object_unref(texture);
      return node;
    }
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(image);
      return nullptr;
    }
    unsigned char* target = cairo_image_surface_get_data(image);
    const auto targetStride = static_cast<std::size_t>(cairo_image_surface_get_stride(image));
    for (int line = 0; line < h; ++line) {
      std::memcpy(target + targetStride * static_cast<std::size_t>(line), data + stride * static_cast<std::size_t>(line), rowBytes);
    }
    cairo_surface_mark_dirty(image);
    GskRenderNode* node = gsk_cairo_node_new(&bounds);
    cairo_t* cr = gsk_cairo_node_get_draw_context(node);
    cairo_translate(cr, bounds.origin.x, bounds.origin.y);
    cairo_scale(cr, 1 / pixelsPerUnit_, 1 / pixelsPerUnit_);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);  // the node's recording keeps it
    return node;
  }

  void reset(int width, int height) {
    for (GskRenderNode* tile : tiles_) {
      if (tile) gsk_render_node_unref(tile);
    }
    tiles_.clear();
    for (cairo_surface_t** s : {&current_, &previous_}) {
      if (*s) cairo_surface_destroy(*s);
      *s = nullptr;
    }
    width_ = width;
    height_ = height;
    if (width <= 0 || height <= 0) return;
    current_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    previous_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(current_) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(previous_) != CAIRO_STATUS_SUCCESS) {
      reset(0, 0);
      return;
    }
    columns_ = (width + kTileWidth - 1) / kTileWidth;
    rows_ = (height + kTileHeight - 1) / kTileHeight;
    tiles_.assign(static_cast<std::size_t>(columns_ * rows_), nullptr);
  }

  cairo_surface_t* current_ = nullptr;
  cairo_surface_t* previous_ = nullptr;
  int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
  double pixelsPerUnit_ = 1;
  bool textures_ = true;
  std::vector<GskRenderNode*> tiles_;
};

// The phone's screen: a drawing area (it keeps the area's sizing) whose frames are the app's
// picture in tiles rather than a cairo drawing replayed into GTK.
struct ScreenWidget {
  GtkDrawingArea parent;
  DesktopWindow::Impl* impl;
};
struct ScreenWidgetClass {
  GtkDrawingAreaClass parent;
};

}  // namespace

struct DesktopWindow::Impl {
  std::shared_ptr<Window> window;
  Shell* shell = nullptr;
  Options options;
  ThreadedScheduler* scheduler = nullptr;
  std::shared_ptr<Pump> pump = std::make_shared<Pump>();

  GtkWidget* toplevel = nullptr;
  GtkWidget* area = nullptr;
  GtkWidget* argument = nullptr;  // the controls' text entry
  GtkIMContext* im = nullptr;
  GMainLoop* loop = nullptr;
  bool open = false;

  Point touchStart;
  bool touching = false;
  Point pointer;
  std::uint64_t frames = 0;
  double drawSeconds = 0;
  std::optional<Clock::time_point> releasedAt;
  double releaseToFrame = 0;
  std::optional<Clock::time_point> paintStarted;
  bool drewThisFrame = false;
  double frameSeconds = 0;
  GdkFrameClock* frameClock = nullptr;
  int shots = 0;

  // Pixels per point on screen now: the scale asked for, fitted to the monitor's height at first and
  // to the window's size once a person resizes it (the phone keeps its aspect).
  double scale = 2;
  Size naturalSize;  // the screen area's size at the scale it starts with, in pixels

  // The screen area's size request: the phone at its starting scale, at least half a point a pixel.
  void measure(GtkOrientation orientation, int* minimum, int* natural) const {
    const bool across = orientation == GTK_ORIENTATION_HORIZONTAL;
    *minimum = static_cast<int>(std::ceil((across ? options.width : options.height) * kSmallestScale - 1e-9));
    *natural = std::max(*minimum, static_cast<int>(across ? naturalSize.width : naturalSize.height));
  }

  Point toPoints(double x, double y) const { return {x / scale, y / scale}; }

  // Something may have changed what the screen shows.
  void damage() {
    if (area) gtk_widget_queue_draw(area);
  }

  // ---- the main queue on GTK's context ----

  static gboolean drainMainQueue(gpointer data) {
    auto& pump = **static_cast<std::shared_ptr<Pump>*>(data);
    pump.pending = false;  // a task posted from here on schedules another turn
    Impl* self = pump.impl;
    if (!self || !self->scheduler) return G_SOURCE_REMOVE;
    const std::size_t ran = self->scheduler->runPendingMainTasks();
    if (pump.impl == self && ran > 0) {
      self->damage();
      self->followFirstResponder();
    }
    if (ran >= 256) wake(*static_cast<std::shared_ptr<Pump>*>(data));  // more were waiting
    return G_SOURCE_REMOVE;
  }

  static void wake(const std::shared_ptr<Pump>& pump) {
    if (pump->pending.exchange(true)) return;
    g_idle_add_full(G_PRIORITY_DEFAULT, drainMainQueue, new std::shared_ptr<Pump>(pump),
                    [](gpointer p) { delete static_cast<std::shared_ptr<Pump>*>(p); });
  }

  // ---- drawing ----

  TiledScreen screen;

  static bool cairoRenderer(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    return renderer && std::strcmp(G_OBJECT_TYPE_NAME(renderer), "GskCairoRenderer") == 0;
  }
  static GType screenWidgetType();

  // The phone at the largest scale that fits the area, the simulator's grey beside it when the
  // window is wider or taller than the phone.
  void snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    const auto start = Clock::now();
    const int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
    scale = std::min(width / options.width, height / options.height);
    if (!(scale > 0)) scale = options.scale;
    const graphene_rect_t all = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    const GdkRGBA grey{0.85f, 0.85f, 0.85f, 1};
    gtk_snapshot_append_color(snapshot, &grey, &all);
    const double pixels = gtk_widget_get_scale_factor(widget);
    const int w = static_cast<int>(std::floor(options.width * scale * pixels + 1e-9));
    const int h = static_cast<int>(std::floor(options.height * scale * pixels + 1e-9));
    screen.snapshot(snapshot, w, h, pixels, !cairoRenderer(widget),
                    [&](cairo_t* cr) { drawWindow(cr, *window, scale * pixels); });
    noteDrawnRows();
    drawSeconds = secondsSince(start);
    ++frames;
    drewThisFrame = true;
  }

  // A frame's phases on GTK's frame clock: the paint phase snapshots the widgets (the app draws
  // then), renders and presents; after-paint follows.
  static void beforePaint(GdkFrameClock*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->paintStarted = Clock::now();
    self->drewThisFrame = false;
  }
  static void afterPaint(GdkFrameClock*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->drewThisFrame || !self->paintStarted) return;
    self->drewThisFrame = false;
    self->frameSeconds = secondsSince(*self->paintStarted);
    if (self->releasedAt) {
      self->releaseToFrame = secondsSince(*self->releasedAt);
      self->releasedAt.reset();
    }
  }
  static void realized(GtkWidget* widget, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->frameClock) return;
    self->frameClock = gtk_widget_get_frame_clock(widget);
    if (!self->frameClock) return;
    g_object_ref(self->frameClock);
    g_signal_connect(self->frameClock, "before-paint", G_CALLBACK(beforePaint), self);
    g_signal_connect(self->frameClock, "after-paint", G_CALLBACK(afterPaint), self);
  }

  // ---- touches ----

  // The tables as the last frame showed them, with their rows then. A press lands on what the
  // person saw: where a table's rows changed after that frame (a reload handed the row's place
  // to another entry), the press is not delivered and the new frame is drawn instead.
  std::vector<std::pair<std::weak_ptr<TableView>, std::uint64_t>> drawnRows;

  void noteDrawnRows() {
    drawnRows.clear();
    for (auto& table : TestDriver(window).findAll<TableView>()) drawnRows.emplace_back(table, table->rowsVersion());
  }

  bool rowsChangedUnder(Point p) const {
    if (window->keyboardFrame().contains(p)) return false;  // the drawn keyboard takes it
    std::shared_ptr<TableView> table;
    for (auto v = window->hitTest(p); v && !table; v = v->superview()) table = std::dynamic_pointer_cast<TableView>(v);
    if (!table) return false;
    for (const auto& [drawn, version] : drawnRows) {
      if (drawn.lock() == table) return table->rowsVersion() != version;
    }
    return true;  // the table came after the frame
  }

  static void dragBegin(GtkGestureDrag*, double x, double y, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    gtk_widget_grab_focus(self->area);
    if (self->rowsChangedUnder(self->toPoints(x, y))) {
      self->damage();
      return;
    }
    self->touchStart = self->toPoints(x, y);
    self->touching = true;
    self->window->touchDown(self->touchStart);
    self->afterInput();
  }
  static void dragUpdate(GtkGestureDrag*, double dx, double dy, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->touching) return;
    self->window->touchMove({self->touchStart.x + dx / self->scale, self->touchStart.y + dy / self->scale});
    self->afterInput();
  }
  static void dragEnd(GtkGestureDrag*, double dx, double dy, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->touching) return;
    self->touching = false;
    self->releasedAt = Clock::now();
    self->window->touchUp({self->touchStart.x + dx / self->scale, self->touchStart.y + dy / self->scale});
    self->afterInput();
  }
  static void dragCancel(GtkGesture*, GdkEventSequence*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->touching) return;
    self->touching = false;
    self->window->touchCancel();
    self->afterInput();
  }

  static void motion(GtkEventControllerMotion*, double x, double y, gpointer data) {
    static_cast<Impl*>(data)->pointer = static_cast<Impl*>(data)->toPoints(x, y);
  }

  // The wheel moves the content of the innermost scroll view under the pointer that can move
  // that way, as far as its content allows; at a list's end it pulls the list on as a finger would.
  static gboolean wheel(GtkEventControllerScroll* controller, double dx, double dy, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->scrollWheel) return FALSE;
    const bool notches = gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL;
    const bool taken = notches ? self->scrollWheel->turnNotches(self->pointer, dx, dy)
                               : self->scrollWheel->turn(self->pointer, dx / self->scale, dy / self->scale);
    if (taken) self->afterInput();
    return taken ? TRUE : FALSE;
  }

  // ---- keys and text ----

  template <typename F>
  bool withInput(F f) {
    auto responder = window->firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder)) return f(*field, true);
    if (auto view = std::dynamic_pointer_cast<TextView>(responder)) return f(*view, false);
    return false;
  }

  void insert(const std::string& text) {
    if (text.empty()) return;
    withInput([&](auto& input, bool) { return input.insertText(text); });
    afterInput();
  }

  static void commit(GtkIMContext*, const char* text, gpointer data) { static_cast<Impl*>(data)->insert(text ? text : ""); }

  static void pasted(GObject* source, GAsyncResult* result, gpointer data) {
    auto* weak = static_cast<std::weak_ptr<Impl>*>(data);
    char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
    if (auto self = weak->lock(); self && text && self->open) self->insert(text);
    g_free(text);
    delete weak;
  }

  static gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    switch (keyval) {
      case GDK_KEY_BackSpace:
        self->withInput([](auto& input, bool) { return input.deleteBackward(); });
        break;
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
        self->withInput([&](auto& input, bool field) {
          if constexpr (std::is_same_v<std::decay_t<decltype(input)>, TextField>) {
            return field && TestDriver(self->window).pressReturn(input);
          } else {
            return input.insertText("\n");
          }
        });
        break;
      case GDK_KEY_Escape:
        if (self->shell) self->shell->pressBack();
        break;
      case GDK_KEY_v:
      case GDK_KEY_V:
        if (!(state & GDK_CONTROL_MASK)) return FALSE;
        gdk_clipboard_read_text_async(gtk_widget_get_clipboard(self->area), nullptr, pasted,
                                      new std::weak_ptr<Impl>(self->selfRef));
        return TRUE;
      default:
        return FALSE;
    }
    self->afterInput();
    return TRUE;
  }

  // The input method's candidate window follows the text input being edited.
  void followFirstResponder() {
    if (!im) return;
    auto responder = window->firstResponder();
    if (!responder || !(std::dynamic_pointer_cast<TextField>(responder) || std::dynamic_pointer_cast<TextView>(responder))) {
      return;
    }
    const Rect r = responder->convertRectToView(responder->bounds(), nullptr);
    GdkRectangle where{static_cast<int>(r.x() * scale), static_cast<int>(r.y() * scale),
                       static_cast<int>(r.width() * scale), static_cast<int>(r.height() * scale)};
    gtk_im_context_set_cursor_location(im, &where);
  }

  void afterInput() {
    damage();
    followFirstResponder();
  }

  // ---- the simulator's controls ----

  void perform(const std::string& line) {
    if (!shell) return;
    shell->perform(line);
    afterInput();
  }

  std::string argumentText() const {
    if (!argument) return {};
    const char* t = gtk_editable_get_text(GTK_EDITABLE(argument));
    return t ? t : "";
  }

  struct Control {
    const char* label;
    const char* command;
    bool argument;  // the entry's text follows the command
  };

  static void controlClicked(GtkButton* button, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const auto* control = static_cast<const Control*>(g_object_get_data(G_OBJECT(button), "kdm-control"));
    if (!control) return;
    std::string line = control->command;
    // Back is the back arrow, as Escape is.
    if (line == "back") {
      if (self->shell) self->shell->pressBack();
      return self->afterInput();
    }
    const std::string arg = self->argumentText();
    if (line == "shot" && arg.empty()) {
      line += " kdm-screen-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(++self->shots) + ".png";
    } else if (control->argument && !arg.empty()) {
      line += " " + arg;
    }
    self->perform(line);
  }

  GtkWidget* controlsPanel() {
    static const Control kControls[] = {
        {"Back (Esc)", "back", false},
        {"Home", "home", false},
        {"Save a picture (PNG)", "shot", true},
        {"Deliver push (JSON)", "push", true},
        {"Scan code (text)", "scan", true},
        {"Pick picture (file)", "pick", true},
        {"Set location (lat lon city)", "location", true},
        {"Demo fault (PATH KIND, clear, list)", "fault", true},
    };
    GtkWidget* panel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_margin_start(panel, 8);
    gtk_widget_set_margin_end(panel, 8);
    gtk_widget_set_margin_top(panel, 8);
    gtk_widget_set_size_request(panel, 220, -1);
    GtkWidget* hint = gtk_label_new("Text for the command:");
    gtk_label_set_xalign(GTK_LABEL(hint), 0);
    gtk_box_append(GTK_BOX(panel), hint);
    argument = gtk_entry_new();
    gtk_box_append(GTK_BOX(panel), argument);
    for (const auto& c : kControls) {
      GtkWidget* b = gtk_button_new_with_label(c.label);
      g_object_set_data(G_OBJECT(b), "kdm-control", const_cast<Control*>(&c));
      g_signal_connect(b, "clicked", G_CALLBACK(controlClicked), this);
      gtk_box_append(GTK_BOX(panel), b);
    }
    return panel;
  }

  // The window is only hidden here; it goes with the DesktopWindow.
  static gboolean closeRequested(GtkWindow* w, gpointer data) {
    gtk_widget_set_visible(GTK_WIDGET(w), FALSE);
    static_cast<Impl*>(data)->quit();
    return TRUE;
  }

  void quit() {
    open = false;
    if (loop) g_main_loop_quit(loop);
  }

  // The scale asked for, or less when the phone would be taller than the monitor (with room for the
  // window's title bar).
  double fittedScale() const {
    constexpr double kTitleRoom = 100;
    GdkDisplay* display = gdk_display_get_default();
    GListModel* monitors = display ? gdk_display_get_monitors(display) : nullptr;
    if (!monitors || g_list_model_get_n_items(monitors) == 0) return options.scale;
    auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    g_object_unref(monitor);
    const double room = geometry.height - kTitleRoom;
    if (room <= 0 || options.height * options.scale <= room) return options.scale;
    return std::max(kSmallestScale, room / options.height);
  }

  bool build(std::string* why) {
    toplevel = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(toplevel), options.title.c_str());
    area = GTK_WIDGET(g_object_new(screenWidgetType(), nullptr));
    reinterpret_cast<ScreenWidget*>(area)->impl = this;
    scale = fittedScale();
    // The phone's size at that scale to start with (the area's natural size); a person may make
    // the window smaller, down to half a point a pixel (its minimum), or larger, and the phone
    // follows.
    naturalSize = {std::ceil(options.width * scale - 1e-9), std::ceil(options.height * scale - 1e-9)};
    gtk_widget_set_hexpand(area, TRUE);
    gtk_widget_set_vexpand(area, TRUE);
    gtk_widget_set_focusable(area, TRUE);

    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    g_signal_connect(drag, "drag-begin", G_CALLBACK(dragBegin), this);
    g_signal_connect(drag, "drag-update", G_CALLBACK(dragUpdate), this);
    g_signal_connect(drag, "drag-end", G_CALLBACK(dragEnd), this);
    g_signal_connect(drag, "cancel", G_CALLBACK(dragCancel), this);
    gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(drag));

    GtkEventController* motionController = gtk_event_controller_motion_new();
    g_signal_connect(motionController, "motion", G_CALLBACK(motion), this);
    gtk_widget_add_controller(area, motionController);

    GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    g_signal_connect(scroll, "scroll", G_CALLBACK(wheel), this);
    gtk_widget_add_controller(area, scroll);

    im = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(im, area);
    g_signal_connect(im, "commit", G_CALLBACK(commit), this);
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), im);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(keyPressed), this);
    gtk_widget_add_controller(area, keys);

    GtkWidget* content = area;
    if (options.controls && shell) {
      content = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
      gtk_box_append(GTK_BOX(content), area);
      // The panel scrolls rather than hold the window taller than a shrunken phone.
      GtkWidget* scroller = gtk_scrolled_window_new();
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
      gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
      gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
      gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), controlsPanel());
      gtk_box_append(GTK_BOX(content), scroller);
    }
    gtk_window_set_child(GTK_WINDOW(toplevel), content);
    g_signal_connect(toplevel, "close-request", G_CALLBACK(closeRequested), this);
    g_signal_connect(area, "realize", G_CALLBACK(realized), this);
    (void)why;
    return true;
  }

  std::weak_ptr<Impl> selfRef;
  // A telephone link shows the number being called, as a phone's dialler would.
  std::unique_ptr<DialNotice> dialNotice;
  std::unique_ptr<ScrollWheel> scrollWheel;

  void installDialNotice() {
    if (!dialNotice) dialNotice = std::make_unique<DialNotice>();
  }
};

namespace {

void screenSnapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  if (auto* impl = reinterpret_cast<ScreenWidget*>(widget)->impl) impl->snapshot(widget, snapshot);
}

// Unlike a drawing area's content size, which is its minimum too, the screen may shrink.
void screenMeasure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum, int* natural, int* minimumBaseline,
                   int* naturalBaseline) {
  *minimum = *natural = 0;
  *minimumBaseline = *naturalBaseline = -1;
  if (auto* impl = reinterpret_cast<ScreenWidget*>(widget)->impl) impl->measure(orientation, minimum, natural);
}

}  // namespace

GType DesktopWindow::Impl::screenWidgetType() {
  static const GType type = g_type_register_static_simple(
      GTK_TYPE_DRAWING_AREA, "KdmPhoneScreen", sizeof(ScreenWidgetClass),
      [](gpointer klass, gpointer) {
        GTK_WIDGET_CLASS(klass)->snapshot = screenSnapshot;
        GTK_WIDGET_CLASS(klass)->measure = screenMeasure;
      },
      sizeof(ScreenWidget), [](GTypeInstance* instance, gpointer) { reinterpret_cast<ScreenWidget*>(instance)->impl = nullptr; },
      GTypeFlags{});
  return type;
}

bool DesktopWindow::openDisplay(std::string* why) {
  const char* x = g_getenv("DISPLAY");
  const char* wayland = g_getenv("WAYLAND_DISPLAY");
  const bool named = (x && *x) || (wayland && *wayland);
  // Without a display named, GTK is not even asked (its failed start leaves allocations behind).
  static const bool opened = named && (chooseRenderer(), gtk_init_check());
  if (opened) toolkitDrawsWithCairo();
  if (!opened && why) {
    *why = (!x || !*x) && (!wayland || !*wayland) ? std::string("no display (DISPLAY and WAYLAND_DISPLAY are not set)")
                                                 : std::string("the display ") + (x && *x ? x : wayland) + " cannot be opened";
  }
  return opened;
}

DesktopWindow::DesktopWindow(std::shared_ptr<Window> window, Shell* shell, Options options)
    : impl_(std::make_shared<Impl>()) {
  impl_->selfRef = impl_;
  impl_->window = std::move(window);
  impl_->scrollWheel = std::make_unique<ScrollWheel>(impl_->window);
  impl_->shell = shell;
  if (!(options.scale >= 1 && options.scale <= 3)) options.scale = 2;
  impl_->options = std::move(options);
  impl_->scale = impl_->options.scale;
}

DesktopWindow::~DesktopWindow() {
  impl_->dialNotice.reset();
  impl_->scrollWheel.reset();
  if (impl_->scheduler) impl_->scheduler->setMainQueueWakeup(nullptr);
  impl_->pump->impl = nullptr;
  impl_->open = false;
  if (impl_->frameClock) {
    g_signal_handlers_disconnect_by_data(impl_->frameClock, impl_.get());
    g_object_unref(impl_->frameClock);
  }
  if (impl_->im) {
    gtk_im_context_set_client_widget(impl_->im, nullptr);
    g_object_unref(impl_->im);
  }
  if (impl_->area) reinterpret_cast<ScreenWidget*>(impl_->area)->impl = nullptr;
  if (impl_->toplevel) gtk_window_destroy(GTK_WINDOW(impl_->toplevel));
  if (impl_->loop) g_main_loop_unref(impl_->loop);
}

bool DesktopWindow::show(std::string* why) {
  if (impl_->open) return true;
  if (!openDisplay(why)) return false;
  auto* threaded = dynamic_cast<ThreadedScheduler*>(&scheduler());
  if (!threaded) {
    if (why) *why = "the window needs the threaded scheduler installed";
    return false;
  }
  if (!impl_->window) {
    if (why) *why = "there is no window to show";
    return false;
  }
  if (!impl_->toplevel && !impl_->build(why)) return false;
  impl_->scheduler = threaded;
  impl_->pump->impl = impl_.get();
  std::shared_ptr<Pump> pump = impl_->pump;
  threaded->setMainQueueWakeup([pump] { Impl::wake(pump); });
  Impl::wake(pump);  // what was posted before
  impl_->open = true;
  impl_->installDialNotice();
  gtk_window_present(GTK_WINDOW(impl_->toplevel));
  gtk_widget_grab_focus(impl_->area);
  gtk_im_context_focus_in(impl_->im);
  return true;
}

void DesktopWindow::run() {
  if (!impl_->open) return;
  if (!impl_->loop) impl_->loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(impl_->loop);
}

void DesktopWindow::quit() { impl_->quit(); }

bool DesktopWindow::isOpen() const { return impl_->open; }

void DesktopWindow::iterate(bool mayBlock) { g_main_context_iteration(nullptr, mayBlock ? TRUE : FALSE); }

std::uint64_t DesktopWindow::framesDrawn() const { return impl_->frames; }

double DesktopWindow::lastDrawSeconds() const { return impl_->drawSeconds; }

double DesktopWindow::lastFrameSeconds() const { return impl_->frameSeconds; }

double DesktopWindow::scale() const { return impl_->scale; }

double DesktopWindow::releaseToFrameSeconds() const { return impl_->releaseToFrame; }

const std::string& DesktopWindow::title() const { return impl_->options.title; }

unsigned long DesktopWindow::nativeWindowId() const {
  if (!impl_->toplevel) return 0;
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(impl_->toplevel));
#ifdef GDK_WINDOWING_X11
  if (surface && GDK_IS_X11_SURFACE(surface)) return gdk_x11_surface_get_xid(surface);
#endif
  (void)surface;
  return 0;
}

Point DesktopWindow::screenOrigin() const {
  if (!impl_->toplevel || !impl_->area) return {};
  graphene_point_t at;
  const graphene_point_t zero = GRAPHENE_POINT_INIT(0, 0);
  if (!gtk_widget_compute_point(impl_->area, impl_->toplevel, &zero, &at)) return {};
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(impl_->toplevel), &sx, &sy);
  return {at.x + sx, at.y + sy};
}

}  // namespace platform
