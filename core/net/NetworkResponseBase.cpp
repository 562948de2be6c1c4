/*
 * Reads the members common to replies, checks the members a reply class needs, and maps request
 * class names to reply factories. Factories are registered under a reply class name and looked up
 * by deriving that name from the request's. A reply object then gets its dictionary through one of
 * the init methods, which clear the notes of missing members before a derived class reads its own.
 * The required... helpers return pointers into the JSON tree or record the key that failed;
 * claimsSuccess() looks at the codes alone, so those records must be checked beside it.
 */
#include "core/net/NetworkResponseBase.h"

#include <map>
#include <mutex>

namespace app {

namespace {

// The mutex guards the map for both registration and lookup.
struct Registry {
  std::mutex mutex;
  std::map<std::string, KDMNetworkResponseBase::Factory, std::less<>> factories;
};

// Built on first call, so registrations that run while namespace-scope variables are being
// initialised find a live map, whatever the order of the source files.
Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

namespace {

// The reply of a plain request (one made by apiWithURL): its address may be of any back end, and
// its caller reads the reply as it comes, so no envelope is assumed.
class KDMPlainResponse : public KDMNetworkResponseBase {
 public:
  std::optional<ReplyEnvelope> servedEnvelope() const override { return ReplyEnvelope::None; }
};

}  // namespace

// The plain base answers requests of the plain request base (a request made by apiWithURL).
const bool kdmResponseClassRegistered_KDMNetworkResponseBase =
    registerResponseClass<KDMPlainResponse>("KDMNetworkResponseBase");

// Overrides must call this before their own reads: it clears both missing-member records, and
// calling it afterwards would erase what they noted. The result code and its converted value are
// not touched here; they come in through their setters.
void KDMNetworkResponseBase::initWithDictionary(const std::optional<platform::Json>& dictionary) {
  const platform::Json none;
  const platform::Json& dict = dictionary ? *dictionary : none;
  // initWithOwnedDictionary passes originalDict_ itself, and the address check then avoids
  // assigning the tree to itself.
  if (&dictionary != &originalDict_) originalDict_ = dictionary;
  missingList_.reset();
  missingPayload_.reset();
  message_ = platform::stringForKey(dict, "message");
  phpResultCode_ = platform::stringForKey(dict, "code");
  phpResult_ = convertPhpResultCode(phpResultCode_);
}

void KDMNetworkResponseBase::initWithOwnedDictionary(std::optional<platform::Json> dictionary) {
  // A reply's tree costs about as much to copy as to parse.
  originalDict_ = std::move(dictionary);
  // The call is virtual, so a derived override runs and reads from the stored tree. Pointers it
  // gets from the required... helpers then point into originalDict_, not into a caller's
  // temporary.
  initWithDictionary(originalDict_);
}

// A result code, once set, decides alone and the PHP code is ignored. Without one, a missing PHP
// code counts as success even though phpResult_ is then 10, while a code "7" also converts to 10
// and fails.
bool KDMNetworkResponseBase::claimsSuccess() const {
  if (resultCode_) return result_ == 0;
  return !phpResultCode_ || phpResult_ == 0;
}

namespace {

const platform::Json* objectOf(const std::optional<platform::Json>& dictionary) {
  return dictionary && dictionary->is_object() ? &*dictionary : nullptr;
}

// A decimal number as the back ends write figures: an optional sign, digits with at most one
// decimal point among them, blanks around; nothing else ("", "-", "1e5", "abc" are no numbers).
bool readsAsNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // One sign at most is removed, so "--5" fails in the loop at its second sign. "-.5" and "5."
  // pass, "1.2.3" fails at the second point, and "." fails for want of a digit.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// The pointer refers into the object's own tree and is valid only while that tree is neither
// changed nor destroyed.
const platform::Json* memberOf(const platform::Json* object, std::string_view key) {
  if (object == nullptr || !object->is_object()) return nullptr;
  const auto member = object->find(key);
  return member == object->end() ? nullptr : &*member;
}

}  // namespace

const platform::Json* KDMNetworkResponseBase::requiredList(const std::optional<platform::Json>& dictionary,
                                                           std::string_view key) {
  return requiredList(objectOf(dictionary), key);
}

const platform::Json* KDMNetworkResponseBase::requiredList(const platform::Json* object, std::string_view key) {
  const auto* member = memberOf(object, key);
  if (member != nullptr && member->is_array()) return member;
  // A later miss replaces an earlier key, unlike missingPayload_, which keeps the first.
  missingList_ = std::string(key);
  return nullptr;
}

const platform::Json* KDMNetworkResponseBase::requiredData(const std::optional<platform::Json>& dictionary) {
  const auto* object = objectOf(dictionary);
  // The Object kind demands at least one member, so "{}" is noted as missing just like no
  // dictionary.
  if (object != nullptr && isOfKind(*object, MemberKind::Object)) return object;
  requiredMemberMissing("data");
  return nullptr;
}

const platform::Json* KDMNetworkResponseBase::requiredObject(const std::optional<platform::Json>& dictionary,
                                                             std::string_view key) {
  return requiredObject(objectOf(dictionary), key);
}

const platform::Json* KDMNetworkResponseBase::requiredObject(const platform::Json* object, std::string_view key) {
  return requiredValue(object, key, MemberKind::Object);
}

const platform::Json* KDMNetworkResponseBase::requiredValue(const std::optional<platform::Json>& dictionary,
                                                            std::string_view key, MemberKind kind) {
  return requiredValue(objectOf(dictionary), key, kind);
}

const platform::Json* KDMNetworkResponseBase::requiredValue(const platform::Json* object, std::string_view key,
                                                            MemberKind kind) {
  const auto* member = memberOf(object, key);
  // A JSON null fits none of the kinds, so it is treated like an absent key.
  if (member != nullptr && isOfKind(*member, kind)) return member;
  requiredMemberMissing(key);
  return nullptr;
}

bool KDMNetworkResponseBase::declareMembers(const std::optional<platform::Json>& dictionary,
                                            std::initializer_list<DeclaredMember> members) {
  return declareMembers(objectOf(dictionary), members);
}

bool KDMNetworkResponseBase::declareMembers(const platform::Json* object,
                                            std::initializer_list<DeclaredMember> members) {
  bool whole = true;
  // requiredValue() stands left of && so that it runs for each member even after a miss. With the
  // second of three members absent, the third is still checked and `whole` stays false.
  for (const auto& member : members) whole = requiredValue(object, member.key, member.kind) != nullptr && whole;
  return whole;
}

// Strings and numbers overlap between kinds: the text "12.5" passes as Figure, Flag and Text,
// while true passes only as Flag. An empty array is a List, but an empty object is no Object.
bool KDMNetworkResponseBase::isOfKind(const platform::Json& value, MemberKind kind) {
  switch (kind) {
    case MemberKind::Figure:
      if (value.is_string()) return readsAsNumber(value.get_ref<const std::string&>());
      return value.is_number();
    case MemberKind::Flag: return value.is_string() || value.is_number() || value.is_boolean();
    case MemberKind::Text: return value.is_string() || value.is_number();
    case MemberKind::Object: return value.is_object() && !value.empty();
    case MemberKind::List: return value.is_array();
  }
  return false;
}

void KDMNetworkResponseBase::requiredMemberMissing(std::string_view key) {
  if (!missingPayload_) missingPayload_ = std::string(key);
}

// Codes are compared as exact text, so "01" or "1.0" gives 10 rather than the value for "1".
int64_t KDMNetworkResponseBase::convertResultCode(const std::optional<std::string>& code) const {
  if (!code) return 10;
  if (*code == "0" || *code == "1") return 0;
  if (*code == "2") return 1;
  if (*code == "3") return 2;
  if (*code == "-1") return 3;
  if (*code == "99") return 4;
  return 10;
}

int64_t KDMNetworkResponseBase::convertPhpResultCode(const std::optional<std::string>& code) const {
  if (code && (*code == "1" || *code == "2")) return 0;
  return 10;
}

// Scans from left to right and copies what is not "API". "KDMNetworkAPIBase" becomes
// "KDMNetworkResponseBase", the name under which the plain reply is registered above.
std::string KDMNetworkResponseBase::responseClassNameForAPIClass(std::string_view apiClassName) {
  std::string name;
  name.reserve(apiClassName.size() + 8);
  for (std::size_t i = 0; i < apiClassName.size();) {
    // substr() shortens its result near the end, so a tail of one or two characters simply does
    // not match.
    if (apiClassName.substr(i, 3) == "API") {
      name += "Response";
      i += 3;
    } else {
      name += apiClassName[i++];
    }
  }
  return name;
}

KDMNetworkResponseBase::Factory KDMNetworkResponseBase::responseClassForAPIClass(std::string_view apiClassName) {
  const std::string name = responseClassNameForAPIClass(apiClassName);
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto found = r.factories.find(name);
  // The factory is copied while the lock is held and run by the caller after it is released, so
  // building a reply does not hold up the registry.
  return found == r.factories.end() ? Factory{} : found->second;
}

// The constant true lets a namespace-scope variable be initialised by the call, which is how
// registration happens at program start.
bool KDMNetworkResponseBase::registerResponseClass(std::string className, Factory factory) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories[std::move(className)] = std::move(factory);
  return true;
}

}  // namespace app
