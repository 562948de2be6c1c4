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

// Registering a name again replaces its entry; an empty one takes the name out.
template <class Entry>
void put(std::map<std::string, Entry> Registry::*table, const std::string& name, Entry entry) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (entry) {
    (r.*table)[name] = std::move(entry);
  } else {
    (r.*table).erase(name);
  }
}

// A copy of the entry, to be run outside the lock (a page may make others while it is made).
template <class Entry>
Entry lookUp(std::map<std::string, Entry> Registry::*table, const std::string& name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = (r.*table).find(name);
  return it == (r.*table).end() ? Entry{} : it->second;
}

}  // namespace

void registerPageClass(const std::string& className, PageMaker maker) { put(&Registry::makers, className, std::move(maker)); }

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
  auto maker = lookUp(&Registry::makers, className);
  return maker ? maker() : nullptr;
}

void registerPageOpener(const std::string& className, PageOpener opener) {
  put(&Registry::openers, className, std::move(opener));
}

bool openPageOfClass(const std::string& className, platform::ViewController& from) {
  auto opener = lookUp(&Registry::openers, className);
  if (!opener) return false;
  opener(from);
  return true;
}

}  // namespace app
