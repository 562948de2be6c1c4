// The car-viewing place: its row on the car page and its map page.
#include <cstdio>
#include <cstdlib>

#include "KdmConfig.h"
#include "core/net/KDMNetworkEngines.h"
#include "cardetail/CarGuideCell.h"
#include "cardetail/CarPageLook.h"
#include "cardetail/CarPagePictures.h"
#include "cardetail/MapViewController.h"
#include "core/BackButtonHandling.h"
#include "platform/services/UsageAnalytics.h"
#include "core/util/Palette.h"

namespace app {

namespace {

// The static-image endpoint of the map service: the main API host serves it here (the main
// engine's host once the app has made its engines).
std::string staticMapHost() {
  auto engine = KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net);
  // Without an engine the configured host is used. Trailing slashes are cut off below because
  // staticMapAddress appends a path that starts with one.
  std::string host = engine ? engine->urlForPath("") : std::string(kdm_config::kMainApiHost);
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

// The platform's float value of a text: 0 for one that is not a number.
float floatValue(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

}  // namespace

// Asks for a picture twice as wide as the card in layoutSubviews, whose side margins are the 30
// taken off here: a 375 wide screen gives (375 - 30) * 2 = 690. The height of 400 is slightly over
// twice the view's 198, and the aspect fill crops the rest.
std::string CarGuideCell::staticMapAddress(const std::string& lat, const std::string& lng, double screenWidth) {
  const int width = static_cast<int>((screenWidth - 30) * 2);
  // The fixed text takes 47 characters and a 32-bit int at most 11, so 59 with the terminator fit.
  // Check this sum before making the query longer.
  char query[64];
  std::snprintf(query, sizeof query, "/staticimage?width=%d&height=400&center=&markers=", width);
  // Longitude goes before latitude, the reverse of the parameter order. The coordinates are
  // appended as the texts they came as, outside the buffer, so their length cannot cut the query
  // short.
  return staticMapHost() + query + lng + "," + lat + "&zoom=14&markerStyles=l&scale=3,,0xFF8400";
}

// Only builds and nests the views; their frames come from layoutSubviews.
CarGuideCell::CarGuideCell() {
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  setBackgroundColor(palette::pageGrey());
  detailView_ = platform::makeView<platform::View>();
  detailView_->setBackgroundColor(platform::Color::white());
  addressLabel_ = carpage::makeLabel(14, carpage::plainText());
  parkingNumLabel_ = carpage::makeLabel(14, carpage::plainText());
  mapImageView_ = platform::makeView<platform::ImageView>();
  mapImageView_->setBackgroundColor(platform::Color::rgb(232, 236, 240));
  mapImageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
  // An aspect fill can reach beyond the view's frame, so without clipping the map could spill over
  // the card.
  mapImageView_->setClipsToBounds(true);
  contentView()->addSubview(detailView_);
  detailView_->addSubview(addressLabel_);
  detailView_->addSubview(parkingNumLabel_);
  detailView_->addSubview(mapImageView_);
  // Called by hand because the cell is built in code. It styles detailView_'s layer, so that view
  // must exist by now.
  awakeFromNib();
}

void CarGuideCell::awakeFromNib() {
  auto& layer = detailView_->layer();
  layer.setCornerRadius(2);
  layer.setShadow({.color = platform::Color::black(), .opacity = 0.1, .offset = {2, 2}});
}

void CarGuideCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  // At a width of 375 the card is 345 wide and the labels 321, which leaves 12 on each side. The
  // map starts at 66 and is 198 high, so it ends exactly at the card's height of 264; change these
  // together.
  detailView_->setFrame({15, 10, width - 30, 264});
  addressLabel_->setFrame({12, 12, width - 54, 20});
  parkingNumLabel_->setFrame({12, 38, width - 54, 20});
  mapImageView_->setFrame({0, 66, width - 30, 198});
}

void CarGuideCell::setAddressWith(const std::string& address) { addressLabel_->setText(address); }
void CarGuideCell::setParkingNumWith(const std::string& parkingNumber) { parkingNumLabel_->setText(parkingNumber); }

void CarGuideCell::setMapImageWithLat(const std::string& lat, const std::string& lng) {
  // The width comes from the screen and not from the cell's bounds, so the address does not depend
  // on the cell having been laid out.
  CarPagePictures::setImage(mapImageView_, staticMapAddress(lat, lng, carpage::screenWidth()));
}

// ---- the map page ----

MapViewController::MapViewController() = default;

// Reads lat_, lng_ and marketName_, so they must be set before the view loads.
void MapViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // This page reports its own views, under its own name.
  setIsBasicPageStaticsEnabled(false);
  attachBackButton(*this);
  setTitle("地图");
  mapView_ = std::make_shared<platform::MapView>();
  // shared_from_this needs a controller already owned by a shared_ptr, so the page must not be
  // created on the stack.
  mapView_->setDelegate(std::static_pointer_cast<MapViewController>(shared_from_this()));
  mapView_->setZoomLevel(18);
  // Latitude first here, unlike in the static map's address. A text that is not a number becomes
  // 0.
  const platform::Coordinate centre{floatValue(lat_), floatValue(lng_)};
  mapView_->setCenterCoordinate(centre);
  auto annotation = std::make_shared<platform::PointAnnotation>();
  annotation->coordinate = centre;
  annotation->title = "看车地点:";
  annotation->subtitle = marketName_;
  mapView_->addAnnotation(annotation);
  mapView_->selectAnnotation(annotation, true);

  // What stands for the map on screen: the whole page, with the marked point and its callout.
  auto page = view();
  // The drawn canvas_ is what gets added to the page here, not mapView_. Its pin and callout stand
  // at the centre, where the map is centred too.
  canvas_ = platform::makeView<platform::View>(page->bounds());
  canvas_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
  canvas_->setBackgroundColor(platform::Color::rgb(233, 229, 220));
  const double width = page->bounds().size.width;
  const double height = page->bounds().size.height;
  // Five roads and five streets at the sixths of the page: with a height of 600 the roads start at
  // 100, 200, 300, 400 and 500.
  for (int i = 1; i < 6; ++i) {
    auto road = platform::makeView<platform::View>(platform::Rect{0, height * i / 6.0, width, 6});
    road->setBackgroundColor(platform::Color::white());
    canvas_->addSubview(road);
    auto street = platform::makeView<platform::View>(platform::Rect{width * i / 6.0, 0, 4, height});
    street->setBackgroundColor(platform::Color::white());
    canvas_->addSubview(street);
  }
  auto pin = platform::makeView<platform::ImageView>(platform::Image::named("map_pin"));
  // The middle of the pin's bottom edge falls on the page's centre: 10 is half its width and 30
  // its full height.
  pin->setFrame({width / 2 - 10, height / 2 - 30, 20, 30});
  pin->setBackgroundColor(carpage::orange());
  pin->layer().setCornerRadius(10);
  // Centred by half its width of 220. It ends 36 above the centre (90 - 54), which leaves a gap of
  // 6 over the pin's top at 30.
  auto callout = platform::makeView<platform::View>(platform::Rect{width / 2 - 110, height / 2 - 90, 220, 54});
  callout->setBackgroundColor(platform::Color::white());
  callout->layer().setCornerRadius(6);
  auto calloutTitle = carpage::makeLabel(14, platform::Color::rgb(51, 51, 51));
  calloutTitle->setText(annotation->title);
  calloutTitle->setFrame({10, 6, 200, 20});
  auto calloutSubtitle = carpage::makeLabel(13, carpage::plainText());
  calloutSubtitle->setText(annotation->subtitle);
  calloutSubtitle->setFrame({10, 28, 200, 20});
  callout->addSubview(calloutTitle);
  callout->addSubview(calloutSubtitle);
  // Added after the roads and streets so that the pin and callout lie over them.
  canvas_->addSubview(pin);
  canvas_->addSubview(callout);
  page->addSubview(canvas_);
}

void MapViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The name must equal the one given to endLogPageView in viewWillDisappear, as the two calls
  // form a pair.
  platform::usageAnalytics().beginLogPageView("MapViewController");
}

void MapViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  platform::usageAnalytics().endLogPageView("MapViewController");
  // Null until viewDidLoad has run.
  if (mapView_) {
    mapView_->viewWillDisappear();
    mapView_->setDelegate({});
  }
}

}  // namespace app
