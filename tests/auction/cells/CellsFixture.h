// A window to put one state row in, as the car page shows it (the screen's width, 270 points
// high), and pictures of it for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Render.h"
#include "platform/ui/Window.h"
#include "tests/support/PageTestBase.h"
#include "ui/TaviProgressHUD.h"

namespace app::test {

class CellsTest : public PageTestBase {
 protected:
  static constexpr double kRowHeight = 270;

  // Puts `view` on the window at the top, `height` high and as wide as the window, laid out.
  template <class T>
  std::shared_ptr<T> show(std::shared_ptr<T> view, double height = kRowHeight) {
    view->setFrame({0, 64, window().bounds().width(), height});
    rootPage()->view()->addSubview(view);
    view->layoutIfNeeded();
    runUntilIdle();
    return view;
  }

  // The overlay's text while it shows, else "".
  static std::string hudText() {
    if (!TaviProgressHUD::isVisible()) return "";
    return TaviProgressHUD::sharedView()->stringLabel()->text();
  }

  // Draws `view` to <temp>/kdm-cell-pictures/<name>.png, kept for a person to look at.
  ::testing::AssertionResult picture(platform::View& view, const std::string& name) {
    view.layoutIfNeeded();
    const auto folder = std::filesystem::temp_directory_path() / "kdm-cell-pictures";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string error;
    if (platform::renderToPng(view, (folder / (name + ".png")).string(), 2, &error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error;
  }
};

}  // namespace app::test
