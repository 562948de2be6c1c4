// The device's dialler, for the console and the window alike: while one is held, a telephone link
// the app opens ("tel:" or "tel://" and the number) shows the number being called with 取消 and
// 呼叫, as a phone would, and is reported opened; any other link goes on to the handler that was
// there before, and when that handler opens it, `openedOutside` hears the address (the console
// prints it: the app sent the person outside itself). Letting it go puts that handler back.
#pragma once

#include <functional>
#include <string>

namespace platform {

class DialNotice {
 public:
  explicit DialNotice(std::function<void(const std::string& url)> openedOutside = {});
  ~DialNotice();
  DialNotice(const DialNotice&) = delete;
  DialNotice& operator=(const DialNotice&) = delete;

 private:
  std::function<bool(const std::string&)> previous_;
};

}  // namespace platform
