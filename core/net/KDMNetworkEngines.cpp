#include "core/net/KDMNetworkEngines.h"

#include <array>
#include <optional>

#include "KdmConfig.h"
#include "core/util/AppContext.h"

namespace app {

namespace {

constexpr std::size_t kRoleCount = 6;

struct EngineSlots {
  std::array<std::optional<std::shared_ptr<KDMNetworkAPIEngine>>, kRoleCount> engines;
  std::optional<std::string> channelAddress;
  std::string authorityOverride;
};

EngineSlots& slots() { return AppContext::current().shared<EngineSlots>(); }

std::size_t indexOf(KDMNetworkEngines::Role role) {
  const auto index = static_cast<std::size_t>(role);
  return index < kRoleCount ? index : 0;
}

const char* configuredHost(KDMNetworkEngines::Role role) {
  using Role = KDMNetworkEngines::Role;
  switch (role) {
    case Role::Net: return kdm_config::kMainApiHost;
    case Role::UnionPay: return kdm_config::kPayHost;
    case Role::Crm: return kdm_config::kCrmHost;
    case Role::Image: return kdm_config::kUploadHost;
    case Role::Php: return kdm_config::kPhpHost;
    case Role::WXBack: return kdm_config::kShareHost;
  }
  return kdm_config::kMainApiHost;
}

}  // namespace

std::shared_ptr<KDMNetworkAPIEngine> KDMNetworkEngines::engineForRole(Role role) {
  auto& slot = slots().engines[indexOf(role)];
  if (!slot) slot = std::make_shared<KDMNetworkAPIEngine>(hostForRole(role));
  return *slot;
}

void KDMNetworkEngines::setEngineForRole(Role role, std::shared_ptr<KDMNetworkAPIEngine> engine) {
  slots().engines[indexOf(role)] = std::move(engine);
}

void KDMNetworkEngines::createEngines() {
  for (std::size_t i = 0; i < kRoleCount; ++i) {
    const auto role = static_cast<Role>(i);
    setEngineForRole(role, std::make_shared<KDMNetworkAPIEngine>(hostForRole(role)));
  }
}

std::string KDMNetworkEngines::hostForRole(Role role) { return hostFor(configuredHost(role)); }

std::string KDMNetworkEngines::updateHost() { return hostFor(kdm_config::kUpdateHost); }

std::string KDMNetworkEngines::channelAddress() {
  const auto& set = slots().channelAddress;
  return set ? *set : hostFor(kdm_config::kSocketUrl);
}

void KDMNetworkEngines::setChannelAddress(std::string address) { slots().channelAddress = std::move(address); }

void KDMNetworkEngines::setServerAuthorityOverride(std::string authority) {
  slots().authorityOverride = std::move(authority);
}

std::string KDMNetworkEngines::hostFor(const std::string& configured) {
  const std::string& authority = slots().authorityOverride;
  if (authority.empty()) return configured;
  const auto scheme = configured.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const auto end = configured.find('/', start);
  return configured.substr(0, start) + authority + (end == std::string::npos ? "" : configured.substr(end));
}

}  // namespace app
