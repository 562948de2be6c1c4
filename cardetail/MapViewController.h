// The full-screen map of a car's viewing place: centred on the market, one marked point whose
// callout shows at once.
#pragma once

#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/services/Map.h"

namespace app {

class MapViewController : public BaseViewController, public platform::MapViewDelegate {
 public:
  static constexpr char kLayoutName[] = "MapViewController";
  MapViewController();
  std::string className() const override { return "MapViewController"; }

  void setMarketName(std::string name) { marketName_ = std::move(name); }
  void setLng(std::string lng) { lng_ = std::move(lng); }
  void setLat(std::string lat) { lat_ = std::move(lat); }
  const std::string& marketName() const { return marketName_; }
  const std::string& lng() const { return lng_; }
  const std::string& lat() const { return lat_; }
  const std::shared_ptr<platform::MapView>& mMapView() const { return mapView_; }
  // The view that stands for the map on screen (the map view itself draws nothing here).
  std::shared_ptr<platform::View> mapCanvas() const { return canvas_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  std::string marketName_;
  std::string lng_;
  std::string lat_;
  std::shared_ptr<platform::MapView> mapView_;
  std::shared_ptr<platform::View> canvas_;
};

}  // namespace app
