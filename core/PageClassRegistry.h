// Pages made from their class name, as the tab bar and the page short-cuts ask for them. The
// subsystem that owns a page registers its maker under the class name at start.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace app {

using PageMaker = std::function<std::shared_ptr<platform::ViewController>()>;

// Registering a name again replaces its maker.
void registerPageClass(const std::string& className, PageMaker maker);
bool hasPageClass(const std::string& className);
// Every registered name, in order.
std::vector<std::string> registeredPageClasses();
// A new page of that class; none for a name nobody registered.
std::shared_ptr<platform::ViewController> makePageOfClass(const std::string& className);

// How a page that is more than a page is opened from another page in the tap's own turn (a
// disclaimer shown over the window before its pages open): the owning subsystem registers it.
using PageOpener = std::function<void(platform::ViewController& from)>;
void registerPageOpener(const std::string& className, PageOpener opener);
// Opens it from `from`; false, with nothing done, for a name nobody registered an opener for.
bool openPageOfClass(const std::string& className, platform::ViewController& from);

}  // namespace app
