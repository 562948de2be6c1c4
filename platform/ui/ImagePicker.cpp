#include "platform/ui/ImagePicker.h"
#include "platform/foundation/WeakBind.h"

#include <map>

#include "platform/ui/Label.h"

namespace platform {

namespace {

const Color kLightBarButtonColor = Color::rgb(0, 122, 255);

std::map<ImagePickerSourceType, bool>& availability() {
  static std::map<ImagePickerSourceType, bool> sources;
  return sources;
}

// What the picker shows while a person chooses: the album's title, a cancel button in its bar and,
// as there are no photos on this machine, where a picture comes from instead.
class PickerPage : public ViewController {
 public:
  void viewDidLoad() override {
    ViewController::viewDidLoad();
    setTitle("照片");
    view()->setBackgroundColor(Color::white());
    cancel_ = BarButtonItem::withTitle("取消", weakBind(this, [](PickerPage& self) {
      if (auto picker = self.picker.lock()) picker->cancel();
    }));
    navigationItem().setRightBarButtonItem(cancel_);
    auto hint = makeView<Label>(Rect::make(20, view()->bounds().midY() - 40, view()->bounds().width() - 40, 80));
    hint->setText("没有照片\n用 Pick picture（控制台: pick 文件）选一张图片");
    hint->setNumberOfLines(0);
    hint->setTextAlignment(TextAlignment::Center);
    hint->setTextColor(Color::gray(0.55));
    hint->setFont(Font::system(15));
    view()->addSubview(hint);
  }

  // The bar's buttons take the bar's colours: its title colour when it has one, else the tint a
  // light bar's buttons have (a button's own white would vanish on the light bar).
  void viewWillAppear(bool animated) override {
    ViewController::viewWillAppear(animated);
    std::optional<Color> barTitle;
    if (auto nav = picker.lock()) barTitle = nav->navigationBar()->titleColor();
    if (auto button = std::dynamic_pointer_cast<Button>(cancel_->barView())) {
      button->setTitleColor(barTitle.value_or(kLightBarButtonColor), ControlState::Normal);
    }
  }

  // The picker that shows this page (it is made before the picker is shared, so not its parent).
  std::weak_ptr<ImagePickerController> picker;

 private:
  std::shared_ptr<BarButtonItem> cancel_;
};

}  // namespace

void ImagePickerControllerDelegate::didFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const PickedMediaInfo& info) {
  (void)info;
  picker.dismissViewControllerAnimated(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

// Its page comes with its view: while the picker is being made nothing owns it yet, so the page
// could not be made its child.
ImagePickerController::ImagePickerController() = default;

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

void ImagePickerController::viewDidLoad() {
  NavigationController::viewDidLoad();
  if (viewControllers().empty()) setViewControllers({std::make_shared<PickerPage>()}, false);
  for (auto& vc : viewControllers()) {
    if (auto page = std::dynamic_pointer_cast<PickerPage>(vc)) {
      page->picker = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    }
  }
}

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
