/*
 * Keeps one shared request engine per server role in a table held by the current app context.
 * Lookup fills an unset slot on first use, while the launch-time rebuild overwrites every slot
 * through the setter. Both paths build from the role's host and mark the engine with the role's
 * reply envelope. Code already holding a replaced engine keeps using the old one.
 */
#include "core/net/KDMNetworkEngines.h"

#include <array>
#include <optional>

#include "KdmConfig.h"
#include "core/net/ServerAuthority.h"
#include "core/util/AppContext.h"

namespace app {

namespace {

// Must match the number of Role values, which run from 0 to 5 and serve as slot indexes.
constexpr std::size_t kRoleCount = 6;

struct EngineSlots {
  // An empty optional means not made yet; an optional holding null means deliberately no engine,
  // so lookup returns null instead of making one.
  std::array<std::optional<std::shared_ptr<KDMNetworkAPIEngine>>, kRoleCount> engines;
};

EngineSlots& slots() { return AppContext::current().shared<EngineSlots>(); }

std::size_t indexOf(KDMNetworkEngines::Role role) {
  const auto index = static_cast<std::size_t>(role);
  // A value outside the enum, such as 6, shares slot 0 with Net.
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

ReplyEnvelope KDMNetworkEngines::envelopeOfRole(Role role) {
  switch (role) {
    case Role::Php:
    case Role::Crm: return ReplyEnvelope::Code;
    case Role::Image: return ReplyEnvelope::None;
    case Role::Net:
    case Role::UnionPay:
    case Role::WXBack: return ReplyEnvelope::Result;
  }
  return ReplyEnvelope::Result;
}

std::shared_ptr<KDMNetworkAPIEngine> KDMNetworkEngines::engineForRole(Role role) {
  auto& slot = slots().engines[indexOf(role)];
  if (!slot) {
    slot = std::make_shared<KDMNetworkAPIEngine>(hostForRole(role));
    (*slot)->setReplyEnvelope(envelopeOfRole(role));
  }
  return *slot;
}

void KDMNetworkEngines::setEngineForRole(Role role, std::shared_ptr<KDMNetworkAPIEngine> engine) {
  if (engine) engine->setReplyEnvelope(envelopeOfRole(role));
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

}  // namespace app
