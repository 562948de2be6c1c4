// The white bar of the car list: one button per title ("品牌", "筛选", "排序"), each a grey title
// with a small arrow just right of the text; the selected button turns orange. A tap flips the
// tapped button, unselects the others and reports the index and its new state, so a second tap on
// the same button closes what the first opened.
//
// The buttons are rebuilt whenever the bar lays out; the titles set since and the selected states
// are kept across the rebuild.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace app {

class KDMChooseCarBarButtonView : public platform::View {
 public:
  static constexpr int kButtonTagBase = 1000;
  static constexpr int kLabelTagBase = 2000;
  static constexpr int kArrowTagBase = 5000;
  static constexpr double kArrowSize = 9;
  static constexpr double kArrowY = 19;
  static constexpr double kMaxTitleWidth = 160;

  explicit KDMChooseCarBarButtonView(platform::Rect frame);
  std::string className() const override { return "KDMChooseCarBarButtonView"; }

  const std::vector<std::string>& titleArr() const { return titleArr_; }
  void setTitleArr(std::vector<std::string> titles);
  void setBarButtonClicked(std::function<void(long index, bool selected)> f) { barButtonClicked_ = std::move(f); }

  // The title of button `index` (its arrow follows the text, colours follow the button's state).
  void setBarViewTitle(const std::string& title, long index);
  // Selects or unselects a button and recolours it; no callback.
  void setButtonSelectedStatus(long index, bool selected);
  // Acts as a tap on button `index`.
  void clickedButtonAtIndex(long index);
  void buttonClicked(platform::Button& sender);

  std::shared_ptr<platform::Button> buttonAtIndex(long index) const;
  std::shared_ptr<platform::Label> labelAtIndex(long index) const;
  std::shared_ptr<platform::ImageView> arrowAtIndex(long index) const;

  void layoutSubviews() override;

 private:
  void setTitleColorInButton(const platform::Button& button, long index);
  void add(const std::shared_ptr<platform::View>& view);
  bool hasIndex(long index) const { return index >= 0 && static_cast<std::size_t>(index) < titleArr_.size(); }

  std::vector<std::string> titleArr_;
  std::vector<std::string> shownTitles_;
  std::vector<bool> selected_;
  std::vector<std::shared_ptr<platform::View>> built_;
  std::function<void(long, bool)> barButtonClicked_;
};

}  // namespace app
