// The placeholder scanner of systems below 7.0 (the app needs 7.0): it has no camera and no
// decoder, so it only shows its title and back button and never reads anything.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/BaseViewController.h"

namespace app {

class ScanViewControllerDelegate {
 public:
  virtual ~ScanViewControllerDelegate() = default;
  virtual void scanResult(const std::string& text, int scanType) = 0;
};

class ScanViewController : public BaseViewController {
 public:
  std::string className() const override { return "ScanViewController"; }
  void setDelegate(std::weak_ptr<ScanViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  void viewDidLoad() override;

  // Its own sorting of a text: like the camera page's, except that any JSON object with "type"
  // and "aid" is a coupon activity and a JSON text is a car code; it closes at once.
  void dealerWithSaoyisaoResult(const std::optional<std::string>& text);
  bool isCoding() const { return isCoding_; }

 private:
  std::weak_ptr<ScanViewControllerDelegate> delegate_;
  bool isCoding_ = false;
};

}  // namespace app
