// The map component: a manager started once at launch with the map service's access key, and a
// map view model for the page that shows one place (zoom level, centre, a point annotation whose
// callout is opened from code). The view model holds state only; drawing tiles is not ours.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/CallLog.h"

namespace platform {

struct Coordinate {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

class MapManager {
 public:
  virtual ~MapManager() = default;
  // Starts the map service; answers whether it started.
  virtual bool start(const std::string& accessKey) = 0;
};

// Records each start ("map") and answers the scripted result: false until a test or the demo
// scripts true, since nothing here can vouch for a key.
class ScriptedMapManager : public MapManager, public CallRecorder {
 public:
  ScriptedMapManager() : CallRecorder("map") {}
  bool start(const std::string& accessKey) override;
  void setStartResult(bool started);

 private:
  std::mutex mutex_;
  bool startResult_ = false;
};

MapManager& mapManager();
// Installs `manager` (empty: a fresh stand-in on next use); returns the previous one.
std::shared_ptr<MapManager> setMapManager(std::shared_ptr<MapManager> manager);

struct PointAnnotation {
  Coordinate coordinate;
  std::string title;
  std::string subtitle;
};

// What a page may be told by its map view. The pages of this app answer nothing; the delegate is
// kept so a page can be seen to clear it when it goes away.
class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
};

// Main thread only, like every view.
class MapView {
 public:
  double zoomLevel() const { return zoomLevel_; }
  void setZoomLevel(double level) { zoomLevel_ = level; }
  Coordinate centerCoordinate() const { return center_; }
  void setCenterCoordinate(Coordinate center) { center_ = center; }

  void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }

  void addAnnotation(std::shared_ptr<PointAnnotation> annotation);
  const std::vector<std::shared_ptr<PointAnnotation>>& annotations() const { return annotations_; }
  // Opens the callout of an annotation on the map; one not on the map (or none) is ignored.
  void selectAnnotation(const std::shared_ptr<PointAnnotation>& annotation, bool animated);
  std::shared_ptr<PointAnnotation> selectedAnnotation() const { return selected_; }
  bool selectionAnimated() const { return selectionAnimated_; }

  // The page passes its disappearance on, so the map can pause its own work.
  void viewWillDisappear() { ++disappearCount_; }
  int disappearCount() const { return disappearCount_; }

 private:
  double zoomLevel_ = 0;
  Coordinate center_;
  std::weak_ptr<MapViewDelegate> delegate_;
  std::vector<std::shared_ptr<PointAnnotation>> annotations_;
  std::shared_ptr<PointAnnotation> selected_;
  bool selectionAnimated_ = false;
  int disappearCount_ = 0;
};

}  // namespace platform
