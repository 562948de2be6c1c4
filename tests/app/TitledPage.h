// A page of the app with nothing on it but its title: what a test opens where any page would do.
#pragma once

#include <string>
#include <utility>

#include "core/BaseViewController.h"

namespace app::test {

class TitledPage : public BaseViewController {
 public:
  explicit TitledPage(std::string title) : title_(std::move(title)) {}
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle(title_);
  }

 private:
  std::string title_;
};

}  // namespace app::test
