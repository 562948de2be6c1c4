#include "platform/shell/DialNotice.h"

#include <memory>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/AlertView.h"

namespace platform {

DialNotice::DialNotice(std::function<void(const std::string& url)> openedOutside)
    : previous_(environment().openURLHandler()) {
  environment().setOpenURLHandler([previous = previous_, openedOutside = std::move(openedOutside)](const std::string& url) {
    if (url.rfind("tel:", 0) != 0) {
      const bool opened = previous && previous(url);
      if (opened && openedOutside) openedOutside(url);
      return opened;
    }
    std::string number = url.substr(4);
    while (!number.empty() && number.front() == '/') number.erase(0, 1);
    // Shown after the tap that dialled has ended, like the system's own sheet.
    mainQueue().async([number] {
      makeView<AlertView>(number, "", std::weak_ptr<AlertViewDelegate>(), std::string("取消"),
                          std::vector<std::string>{"呼叫"})
          ->show();
    });
    return true;
  });
}

DialNotice::~DialNotice() { environment().setOpenURLHandler(previous_); }

}  // namespace platform
