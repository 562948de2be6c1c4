// The whole text of a notice, read-only, opened from the notice list.
#pragma once

#include <memory>
#include <string>

#include "core/BaseViewController.h"
#include "platform/ui/TextInput.h"

namespace app {

class NoticeDetailController : public BaseViewController {
 public:
  std::string className() const override { return "NoticeDetailController"; }
  void loadView() override;
  void viewDidLoad() override;

  const std::string& deatilNoticeString() const { return deatilNoticeString_; }
  // Only stores the text. viewDidLoad reads it once, so a call after the view has loaded changes
  // nothing on the page.
  void setDeatilNoticeString(std::string text) { deatilNoticeString_ = std::move(text); }
  std::shared_ptr<platform::TextView> detailNoticeView() const { return detailNoticeView_; }

 private:
  std::string deatilNoticeString_;
  // Null until loadView creates it, so a caller that asks earlier gets no view.
  std::shared_ptr<platform::TextView> detailNoticeView_;
};

}  // namespace app
