// The device's dialler, for the console and the window alike: while one is held, a telephone link
// the app opens ("tel:" or "tel://" and the number) shows the number being called with 取消 and
// 呼叫, as a phone would, and is reported opened; 呼叫 sends the call out of the app, and
// `openedOutside` hears the link. Any other link goes on to the handler that was there before, and
// when that handler opens it, `openedOutside` hears the address (the console prints it: the app
// sent the person outside itself). Letting it go puts that handler back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class DialNotice {
 public:
  explicit DialNotice(std::function<void(const std::string& url)> openedOutside = {});
  ~DialNotice();
  DialNotice(const DialNotice&) = delete;
  DialNotice& operator=(const DialNotice&) = delete;

 private:
  class CallAnswer;
  using Answers = std::vector<std::shared_ptr<CallAnswer>>;
  std::function<bool(const std::string&)> previous_;
  std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
};

}  // namespace platform
