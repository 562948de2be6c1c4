// The emission lookup's disclaimer, shown over the whole window before the lookup opens until the
// dealer has accepted it once (the flag is cleared at sign-out). The completion gets 1 for the
// confirm button and 0 for the cancel button.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace app {

class HomeEmissionTipsAlertView : public platform::View {
 public:
  using Completion = std::function<void(int64_t button)>;
  static constexpr char kContentText[] =
      "机动车排放标准，由第三方数据中心提供，对于结果的准确性我司不承担任何责任。查询结果仅供参考，不作为交易凭据，"
      "不接受因此产生的仲裁。";

  static std::shared_ptr<HomeEmissionTipsAlertView> make();
  HomeEmissionTipsAlertView();
  std::string className() const override { return "HomeEmissionTipsAlertView"; }

  void showWithCompletion(Completion completion);
  void clickConfirmButton();
  void clickCancelButton();
  void dismiss();
  static void buttonTouchDown(platform::Control& button);
  static void buttonTouchExit(platform::Control& button);
  void layoutSubviews() override;

  std::shared_ptr<platform::Label> contentLabel;
  const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
  const std::shared_ptr<platform::Button>& confirmButton() const { return confirmButton_; }
  const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }

 private:
  void finish(int64_t button);

  Completion completion_;
  std::shared_ptr<platform::View> containerView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::Button> confirmButton_, cancelButton_;
};

}  // namespace app
