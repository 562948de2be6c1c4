// The plate province panel: a grid of the 31 province marks that slides up over the whole
// window; a tap hands the mark to the caller's block and closes the panel, and so does the cancel
// button (without a mark). The caller makes it, sets the block and calls showView; the panel
// keeps itself alive in a process-wide holder until it has closed, and while one panel is up or
// closing another showView does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"

namespace app {

class CarPlateAreaPanelViewController : public platform::ViewController {
 public:
  static constexpr int kCountPerRow = 8;
  static constexpr double kBeginX = 8;
  static constexpr double kBeginY = 20;
  static constexpr double kButtonXInterval = 2;
  static constexpr double kButtonYInterval = 2;
  static constexpr double kButtonHeight = 47;

  std::string className() const override { return "CarPlateAreaPanelViewController"; }

  void setSelectArea(std::function<void(const std::string& area)> block) { selectArea_ = std::move(block); }
  const std::vector<std::string>& areas() const;
  const std::vector<std::shared_ptr<platform::Button>>& areaButtons() const { return areaButtons_; }
  std::shared_ptr<platform::View> panel() const { return panel_.lock(); }
  std::shared_ptr<platform::Button> cancelButton() const { return cancelButton_.lock(); }
  // (screen width − 30) / 8 by 47 points.
  static platform::Size buttonSize();

  // The panel on screen (or closing); none when no panel shows.
  static std::shared_ptr<CarPlateAreaPanelViewController> shownPanel();

  void loadView() override;
  void viewDidLoad() override;
  void setupButtons();
  void showView();
  void dismissView();
  void cancelButtonClicked();
  void areaButtonClicked(const platform::Control& button);

 private:
  std::function<void(const std::string& area)> selectArea_;
  std::weak_ptr<platform::View> panel_;
  std::weak_ptr<platform::Button> cancelButton_;
  std::vector<std::shared_ptr<platform::Button>> areaButtons_;
};

}  // namespace app
