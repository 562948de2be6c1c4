#include "platform/ui/ImagePicker.h"
#include "platform/foundation/WeakBind.h"

#include <map>

namespace platform {

namespace {

std::map<ImagePickerSourceType, bool>& availability() {
  static std::map<ImagePickerSourceType, bool> sources;
  return sources;
}

}  // namespace

void ImagePickerControllerDelegate::didFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const PickedMediaInfo& info) {
  (void)info;
  picker.dismissViewControllerAnimated(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

ImagePickerController::ImagePickerController() { setViewControllers({std::make_shared<ViewController>()}, false); }

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
  auto it = availability().find(type);
  if (it != availability().end()) return it->second;
  return type != ImagePickerSourceType::Camera;
}

void ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType type, bool available) {
  availability()[type] = available;
}

void ImagePickerController::resetSourceTypes() { availability().clear(); }

bool ImagePickerController::onScreen() const { return presentingViewController() != nullptr; }

void ImagePickerController::viewDidAppear(bool animated) {
  NavigationController::viewDidAppear(animated);
  if (isSourceTypeAvailable(sourceType_)) return;
  mainQueue().async(weakBind(this, [](ImagePickerController& self) { self.cancel(); }));
}

bool ImagePickerController::pickImage(const Image& image, const std::string& mediaType) {
  if (!onScreen() || !isSourceTypeAvailable(sourceType_)) return false;
  PickedMediaInfo info;
  info.mediaType = mediaType;
  if (mediaType == kMediaTypeImage) {
    info.originalImage = image;
    if (allowsEditing_) info.editedImage = image;
  }
  auto keep = shared_from_this();
  if (auto d = delegate()) {
    d->didFinishPickingMediaWithInfo(*this, info);
  } else {
    dismissViewControllerAnimated(true);
  }
  return true;
}

bool ImagePickerController::cancel() {
  if (!onScreen()) return false;
  auto keep = shared_from_this();
  if (auto d = delegate()) {
    d->imagePickerControllerDidCancel(*this);
  } else {
    dismissViewControllerAnimated(true);
  }
  return true;
}

}  // namespace platform
