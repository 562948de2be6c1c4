/*
 * Keeps one process-wide override behind a mutex and swaps it into configured addresses, affecting
 * only addresses formed after it is set.
 */
#include "core/net/ServerAuthority.h"

#include <mutex>

namespace app {

namespace {
struct Override {
  std::mutex mutex;
  std::string authority;
};
Override& authorityOverride() {
  static Override value;
  return value;
}
}  // namespace

void setServerAuthorityOverride(std::string authority) {
  auto& o = authorityOverride();
  std::lock_guard lock(o.mutex);
  o.authority = std::move(authority);
}

std::string hostFor(const std::string& configured) {
  std::string authority;
  {
    auto& o = authorityOverride();
    std::lock_guard lock(o.mutex);
    authority = o.authority;
  }
  if (authority.empty()) return configured;
  const auto scheme = configured.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const auto end = configured.find('/', start);
  return configured.substr(0, start) + authority + (end == std::string::npos ? "" : configured.substr(end));
}

}  // namespace app
