#include "core/PageClassRegistry.h"

#include <map>
#include <mutex>

namespace app {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, PageMaker> makers;
};

Registry& registry() {
  static Registry r;
  return r;
}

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

void resetPageClassesForTesting() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.makers.clear();
}

}  // namespace app
