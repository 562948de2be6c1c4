#include "platform/shell/DialNotice.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/AlertView.h"

namespace platform {

// 呼叫 on the notice: the call leaves the app, which the one who asked for it hears. The notice
// keeps its answer while it shows; the answer leaves the notice's list when the notice closes.
class DialNotice::CallAnswer : public AlertViewDelegate {
 public:
  CallAnswer(std::string url, std::function<void(const std::string&)> openedOutside, std::weak_ptr<Answers> answers)
      : url_(std::move(url)), openedOutside_(std::move(openedOutside)), answers_(std::move(answers)) {}
  void clickedButtonAtIndex(AlertView& alert, int index) override {
    if (index != alert.cancelButtonIndex() && openedOutside_) openedOutside_(url_);
  }
  void didDismissWithButtonIndex(AlertView&, int) override {
    if (auto answers = answers_.lock()) std::erase_if(*answers, [this](const auto& a) { return a.get() == this; });
  }

 private:
  std::string url_;
  std::function<void(const std::string&)> openedOutside_;
  std::weak_ptr<Answers> answers_;
};

DialNotice::DialNotice(std::function<void(const std::string& url)> openedOutside)
    : previous_(environment().openURLHandler()) {
  environment().setOpenURLHandler([previous = previous_, openedOutside = std::move(openedOutside),
                                   answers = std::weak_ptr<Answers>(answers_)](const std::string& url) {
    if (url.rfind("tel:", 0) != 0) {
      const bool opened = previous && previous(url);
      if (opened && openedOutside) openedOutside(url);
      return opened;
    }
    std::string number = url.substr(4);
    while (!number.empty() && number.front() == '/') number.erase(0, 1);
    // Shown after the tap that dialled has ended, like the system's own sheet.
    mainQueue().async([number, url, openedOutside, answers] {
      auto list = answers.lock();
      if (!list) return;  // the dialler is gone
      auto answer = std::make_shared<CallAnswer>(url, openedOutside, answers);
      list->push_back(answer);
      makeView<AlertView>(number, "", std::weak_ptr<AlertViewDelegate>(answer), std::string("取消"),
                          std::vector<std::string>{"呼叫"})
          ->show();
    });
    return true;
  });
}

DialNotice::~DialNotice() { environment().setOpenURLHandler(previous_); }

}  // namespace platform
