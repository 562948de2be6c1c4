#include "core/PageClassRegistry.h"

#include <map>
#include <mutex>

#include "core/util/AppContext.h"

namespace app {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, PageMaker> makers;
  std::map<std::string, PageOpener> openers;
};

// One registry per app context: each subsystem registers its pages when the app starts.
Registry& registry() { return AppContext::current().shared<Registry>(); }

}  // namespace

void registerPageClass(const std::string& className, PageMaker maker) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (maker) {
    r.makers[className] = std::move(maker);
  } else {
    r.makers.erase(className);
  }
}

bool hasPageClass(const std::string& className) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.makers.count(className) != 0;
}

std::vector<std::string> registeredPageClasses() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  for (const auto& entry : r.makers) names.push_back(entry.first);
  return names;
}

std::shared_ptr<platform::ViewController> makePageOfClass(const std::string& className) {
  PageMaker maker;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.makers.find(className);
    if (it == r.makers.end()) return nullptr;
    maker = it->second;
  }
  return maker();  // outside the lock: a page may make others while it is made
}

void registerPageOpener(const std::string& className, PageOpener opener) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (opener) {
    r.openers[className] = std::move(opener);
  } else {
    r.openers.erase(className);
  }
}

bool openPageOfClass(const std::string& className, platform::ViewController& from) {
  PageOpener opener;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.openers.find(className);
    if (it == r.openers.end()) return false;
    opener = it->second;
  }
  opener(from);
  return true;
}

}  // namespace app
