/*
 * Draws a small car picture with cairo and encodes it as PNG or JPEG. The route cuts a path into
 * name and type, demoPicture picks the size and sets up the surface, drawCar paints it from the
 * bytes of the name's digest, and one of two encoders turns the pixels into a string. An empty
 * string means failure all the way up, and the route answers it with 404. Nothing is cached: each
 * request draws its picture anew.
 */
#include "demo/PictureEndpoints.h"

#include <cairo.h>
#include <turbojpeg.h>

#include <array>
#include <cmath>
#include <memory>

#include "platform/foundation/Crypto.h"

namespace demo {

namespace {

constexpr char kPrefix[] = "/images/";
constexpr char kMiddleSuffix[] = "_middle";

struct Rgb {
  double r, g, b;
};

// The name's digest as bytes: every choice of colour and shape reads one of them.
std::array<unsigned char, 16> digest(const std::string& name) {
  const std::string hex = platform::md5Lower(name);
  std::array<unsigned char, 16> bytes{};
  // Each byte comes from two hex digits, so the digest text must hold at least 32 of them; "ff"
  // gives 255.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return bytes;
}

// Squeezes each byte into the range from floor to 1: with floor 0.55, byte 0 gives 0.55, 102 gives
// 0.73 and 255 gives 1.
Rgb tone(unsigned char a, unsigned char b, unsigned char c, double floor) {
  auto channel = [floor](unsigned char v) { return floor + (1 - floor) * v / 255.0; };
  return {channel(a), channel(b), channel(c)};
}

void fill(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  // Filling also clears the path, so the next shape starts without a line from this one.
  cairo_fill(cr);
}

void wheel(cairo_t* cr, double x, double y, double radius) {
  cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
  fill(cr, {0.12, 0.12, 0.12});
  cairo_arc(cr, x, y, radius * 0.5, 0, 2 * M_PI);
  fill(cr, {0.75, 0.75, 0.78});
}

// A car's side view on a 320 x 240 canvas: sky, road, body, cabin with windows, two wheels.
void drawCar(cairo_t* cr, const std::array<unsigned char, 16>& d) {
  cairo_rectangle(cr, 0, 0, kPictureWidth, kPictureHeight);
  fill(cr, tone(d[0], d[1], d[2], 0.55));  // sky
  cairo_rectangle(cr, 0, 175, kPictureWidth, 65);
  // One byte for all three channels makes the road a grey.
  fill(cr, tone(d[3], d[3], d[3], 0.25));  // road
  // The remainders keep the car on the canvas: length runs from 200 to 259 and roof from 80 to 97.
  // A d[4] of 70 gives length 210 and left 55.
  const double length = 200 + d[4] % 60, left = (kPictureWidth - length) / 2, roof = 80 + d[5] % 18;
  const Rgb paint = tone(d[6], d[7], d[8], 0.05);
  // Cabin: a trapezoid over the middle of the body.
  cairo_move_to(cr, left + length * 0.25, 130);
  cairo_line_to(cr, left + length * 0.35, roof);
  cairo_line_to(cr, left + length * 0.70, roof);
  cairo_line_to(cr, left + length * 0.82, 130);
  cairo_close_path(cr);
  fill(cr, paint);
  cairo_move_to(cr, left + length * 0.31, 128);
  cairo_line_to(cr, left + length * 0.38, roof + 6);
  cairo_line_to(cr, left + length * 0.67, roof + 6);
  cairo_line_to(cr, left + length * 0.76, 128);
  cairo_close_path(cr);
  fill(cr, {0.80, 0.90, 0.97});  // windows
  // Body with rounded ends.
  const double top = 128, bottom = 172, r = 14;
  // The four arcs run clockwise from the top right, as y grows downward; cairo joins them with
  // straight lines, which form the sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, left + length - r, top + r, r, -M_PI / 2, 0);
  cairo_arc(cr, left + length - r, bottom - r, r, 0, M_PI / 2);
  cairo_arc(cr, left + r, bottom - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, left + r, top + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  fill(cr, paint);
  // The wheels come last so that they cover the body's lower edge.
  wheel(cr, left + length * 0.2, 172, 20);
  wheel(cr, left + length * 0.8, 172, 20);
}

// cairo hands over the PNG in chunks; closure is the string demoPicture collects them in.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string encodeJpeg(cairo_surface_t* surface) {
  std::unique_ptr<void, decltype(&tjDestroy)> encoder(tjInitCompress(), &tjDestroy);
  if (!encoder) return {};
  // A null buffer makes TurboJPEG allocate one itself, which is why it is released with tjFree
  // after the bytes are copied out.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // cairo's RGB24 keeps each pixel as a native 32-bit 0x00RRGGBB: B, G, R, X in memory here.
  const int failed = tjCompress2(encoder.get(), cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                                 cairo_image_surface_get_stride(surface), cairo_image_surface_get_height(surface), TJPF_BGRX,
                                 &jpeg, &size, TJSAMP_420, 85, 0);
  std::string out;
  if (!failed) out.assign(reinterpret_cast<const char*>(jpeg), size);
  tjFree(jpeg);
  return out;
}

}  // namespace

std::string demoPicture(const std::string& name, const std::string& type) {
  if (type != "jpg" && type != "png") return {};
  // sizeof counts the closing NUL, hence the "- 1". The name must be longer than the suffix, so
  // "_middle" alone is an ordinary name, while "a_middle" is the half-size copy of "a".
  const bool middle = name.size() > sizeof(kMiddleSuffix) - 1 && name.ends_with(kMiddleSuffix);
  const std::string base = middle ? name.substr(0, name.size() - (sizeof(kMiddleSuffix) - 1)) : name;
  const double scale = middle ? 0.5 : 1;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kPictureWidth * scale),
                                 static_cast<int>(kPictureHeight * scale)),
      &cairo_surface_destroy);
  // cairo reports a failed creation through the surface's status, not through a null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
  {
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), &cairo_destroy);
    // Scaling the context lets drawCar keep its 320 x 240 coordinates on a 160 x 120 surface.
    cairo_scale(cr.get(), scale, scale);
    drawCar(cr.get(), digest(base));
  }
  // Pending drawing must reach the pixels before encodeJpeg reads them directly from memory.
  cairo_surface_flush(surface.get());
  std::string out;
  if (type == "png") {
    if (cairo_surface_write_to_png_stream(surface.get(), &appendTo, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
  }
  return encodeJpeg(surface.get());
}

void installPictureEndpoints(Server& server) {
  server.route("GET", std::string(kPrefix) + "*", [](const Request& request) {
    const std::string file = request.path.substr(sizeof(kPrefix) - 1);
    // The last dot divides name and type, so "a.b.png" is the PNG of "a.b"; a file with nothing
    // before its dot gets no picture.
    const auto dot = file.rfind('.');
    std::string picture;
    if (dot != std::string::npos && dot > 0) picture = demoPicture(file.substr(0, dot), file.substr(dot + 1));
    if (picture.empty()) return Response::text("no picture " + request.path, 404);
    Response response;
    response.body = std::move(picture);
    // Only "jpg" and "png" give a picture, so whatever is not PNG here is a JPEG.
    response.contentType = file.ends_with(".png") ? "image/png" : "image/jpeg";
    return response;
  }, RouteShape{{}, {}, true, {}});
}

}  // namespace demo
