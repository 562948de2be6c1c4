/*
 * Answers map service starts with a preset result and keeps the annotations and selection of a map
 * view model. An annotation must be added before it can be selected, and both steps recognise it
 * by pointer, not by content.
 */
#include "platform/services/Map.h"

#include <algorithm>

#include "platform/services/ServiceSlot.h"

namespace platform {

bool ScriptedMapManager::start(const std::string& accessKey) {
  record("start", nlohmann::json::array({accessKey}));
  std::lock_guard lock(mutex_);
  // Nothing remembers an earlier start: each call gives the result set at that moment.
  return startResult_;
}

void ScriptedMapManager::setStartResult(bool started) {
  std::lock_guard lock(mutex_);
  startResult_ = started;
}

namespace {
detail::ServiceSlot<MapManager, ScriptedMapManager>& mapSlot() {
  static detail::ServiceSlot<MapManager, ScriptedMapManager> s;
  return s;
}
}  // namespace

MapManager& mapManager() { return mapSlot().get(); }
std::shared_ptr<MapManager> setMapManager(std::shared_ptr<MapManager> manager) {
  return mapSlot().set(std::move(manager));
}

void MapView::addAnnotation(std::shared_ptr<PointAnnotation> annotation) {
  if (!annotation) return;
  // Adding the same object twice keeps one entry; two objects with equal coordinates and titles
  // both stay.
  if (std::find(annotations_.begin(), annotations_.end(), annotation) != annotations_.end()) return;
  annotations_.push_back(std::move(annotation));
}

void MapView::selectAnnotation(const std::shared_ptr<PointAnnotation>& annotation, bool animated) {
  if (!annotation ||
      std::find(annotations_.begin(), annotations_.end(), annotation) == annotations_.end()) {
    // The earlier selection and its animated flag remain as they were.
    return;
  }
  selected_ = annotation;
  selectionAnimated_ = animated;
}

}  // namespace platform
