// The image picker: a navigation page presented over the app, from which a person takes a
// picture with the camera or picks one from the album. Tests (and the text console) act as the
// person with pickImage() and cancel().
//
// A device may lack a source (a camera, by default, on this machine: see setSourceTypeAvailable).
// A picker presented for a source the device lacks cancels itself on the next main-queue turn, so
// the page that opened it hears imagePickerControllerDidCancel instead of waiting forever.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace platform {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

inline constexpr const char* kMediaTypeImage = "public.image";
inline constexpr const char* kMediaTypeMovie = "public.movie";

// What a pick hands to the delegate.
struct PickedMediaInfo {
  std::string mediaType;
  std::optional<Image> originalImage;
  std::optional<Image> editedImage;  // only when the picker allows editing
};

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  // Without an override the picker dismisses itself, as on the platform.
  virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker, const PickedMediaInfo& info);
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

class ImagePickerController : public NavigationController {
 public:
  ImagePickerController();
  std::string className() const override { return "ImagePickerController"; }
  bool isSystemPage() const override { return true; }

  static bool isSourceTypeAvailable(ImagePickerSourceType type);
  static void setSourceTypeAvailable(ImagePickerSourceType type, bool available);
  // Library and album available, camera not.
  static void resetSourceTypes();

  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType t) { sourceType_ = t; }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool a) { allowsEditing_ = a; }
  std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }

  // The person picks `image` (of `mediaType`). False when the picker is not on screen.
  bool pickImage(const Image& image, const std::string& mediaType = kMediaTypeImage);
  // The person taps cancel. False when the picker is not on screen.
  bool cancel();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

 private:
  bool onScreen() const;

  ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
  bool allowsEditing_ = false;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
};

}  // namespace platform
