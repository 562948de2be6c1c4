/*
 * Maps the dealer's members to text keys through one table, archiveKeys(). The constructor and
 * fields() take the reply's keys from it, while archiving and unarchiving go through all of it, so
 * a user read back also has the typed login name and password.
 */
#include "core/session/User.h"

#include <utility>
#include <vector>

namespace app {
namespace {

using Member = std::optional<std::string> KDMUser::*;

// Archive key -> member, in declaration order. The reply uses the same keys except for the two
// typed values, which the reply never holds.
const std::vector<std::pair<const char*, Member>>& archiveKeys() {
  // A new member needs a row here, and a test in isReplyMember as well if the reply does not hold
  // it. After a key is renamed, a value archived under the old key is no longer found.
  static const std::vector<std::pair<const char*, Member>> keys = {
      {"userId", &KDMUser::userId},           {"userName", &KDMUser::userName},
      {"vendorId", &KDMUser::vendorId},       {"userKey", &KDMUser::userKey},
      {"sessionId", &KDMUser::sessionId},     {"fund", &KDMUser::fund},
      {"levelName", &KDMUser::levelName},     {"currUCoins", &KDMUser::uCoins},
      {"companyType", &KDMUser::companyType}, {"cityId", &KDMUser::cityId},
      {"vendorName", &KDMUser::vendorName},   {"cityName", &KDMUser::cityName},
      {"userPhone", &KDMUser::phoneNumber},   {"loginUserName", &KDMUser::loginUserName},
      {"password", &KDMUser::password},
  };
  return keys;
}

bool isReplyMember(Member member) { return member != &KDMUser::loginUserName && member != &KDMUser::password; }

}  // namespace

KDMUser::KDMUser(const platform::Json& dictionary) : KDMNetworkModelBase(dictionary) {
  for (const auto& [key, member] : archiveKeys()) {
    if (isReplyMember(member)) this->*member = platform::stringForKey(dictionary, key);
  }
}

const ModelFields& KDMUser::fields() const {
  // Built on the first call and shared by all users: it is made from member pointers, so it holds
  // no user's values.
  static const ModelFields table = [] {
    ModelFields t;
    for (const auto& [key, member] : archiveKeys()) {
      if (isReplyMember(member)) t.text(key, member);
    }
    return t;
  }();
  return table;
}

void KDMUser::encodeWithCoder(platform::KeyedArchiver& archiver) const {
  for (const auto& [key, member] : archiveKeys()) archiver.encodeString(this->*member, key);
}

std::optional<KDMUser> KDMUser::initWithCoder(const platform::KeyedUnarchiver& unarchiver) {
  KDMUser user;
  for (const auto& [key, member] : archiveKeys()) user.*member = unarchiver.decodeString(key);
  return user;
}

}  // namespace app
