#pragma once
// Base of every reply class: the converted result code of the main API, the PHP back end's
// code, the message and the dictionary the reply was built from. Reply classes are found by
// name: a request class "KDMxxxAPI" answers with the reply class registered as
// "KDMxxxResponse" (every "API" in the name replaced by "Response").
//
// A reply class derives from KDMNetworkResponseBase (or another reply class), overrides
// initWithDictionary() calling its parent's first, and registers itself once:
//
//   class KDMLoginResponse : public KDMNetworkResponseBase { ... };
//   KDM_REGISTER_RESPONSE_CLASS(KDMLoginResponse);   // namespace scope, header or source

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/net/ReplyEnvelope.h"
#include "platform/foundation/Json.h"

namespace app {

// Posted (no object) through platform::NotificationCenter::defaultCenter() when a reply says
// that the session is no longer valid; the application logs out in answer.
inline constexpr char KDMNetworkSessionInvalidNotification[] = "KDMNetworkSessionInvalidNotification";

class KDMNetworkResponseBase {
 public:
  KDMNetworkResponseBase() = default;
  virtual ~KDMNetworkResponseBase() = default;
  KDMNetworkResponseBase(const KDMNetworkResponseBase&) = delete;
  KDMNetworkResponseBase& operator=(const KDMNetworkResponseBase&) = delete;

  // Keeps the dictionary as originalDict, reads "message" and "code" as text and converts the
  // code with convertPhpResultCode(). Reply classes override it, call the parent first, then
  // read their own members. None (or a value that is not a dictionary) reads nothing.
  virtual void initWithDictionary(const std::optional<platform::Json>& dictionary);
  // The same for a dictionary the caller gives away (a decoded reply): it is kept as
  // originalDict without a copy, and the reply class reads it there.
  void initWithOwnedDictionary(std::optional<platform::Json> dictionary);

  // "0" and "1" -> 0, "2" -> 1 (session no longer valid), "3" -> 2, "-1" -> 3, "99" -> 4,
  // anything else -> 10. A reply class may add codes and fall back on this.
  virtual int64_t convertResultCode(const std::optional<std::string>& code) const;
  // "1" and "2" -> 0, anything else (empty or none too) -> 10.
  virtual int64_t convertPhpResultCode(const std::optional<std::string>& code) const;

  const std::optional<std::string>& message() const { return message_; }
  const std::optional<std::string>& resultCode() const { return resultCode_; }
  void setResultCode(std::optional<std::string> code) { resultCode_ = std::move(code); }
  int64_t result() const { return result_; }
  void setResult(int64_t result) { result_ = result; }
  const std::optional<std::string>& phpResultCode() const { return phpResultCode_; }
  int64_t phpResult() const { return phpResult_; }
  const std::optional<platform::Json>& originalDict() const { return originalDict_; }

  // The envelope of the service behind this reply class when it is not the one of the engine its
  // request went to (a PHP service served by the main host answers with "code"); none: the
  // engine's.
  virtual std::optional<ReplyEnvelope> servedEnvelope() const { return std::nullopt; }
  // Whether the reply came from a back end that answers with a "result" and carried none (missing,
  // null or empty): whatever else it holds, it is no answer, and it reaches the fail callback.
  bool lacksItsResult() const { return lacksItsResult_; }
  void setLacksItsResult(bool lacks) { lacksItsResult_ = lacks; }

  // Whether the reply says it succeeded: a main-API reply whose result converts to 0, a PHP
  // reply whose code does, or a reply with neither a result nor a code (judged by its content).
  bool claimsSuccess() const;
  // The key of a list the reply class read with requiredList() and did not find as a list; none
  // when every such list was there. A reply that claims success without its list did not bring
  // what was asked for: the request layer hands it to the fail callback (the page's alert or
  // retry view), never to the page as an empty list.
  const std::optional<std::string>& missingList() const { return missingList_; }
  // What else the reply class needs and did not find: "data" for the data object itself, or the
  // key of an object or member it cannot do without; none when all is there. A reply that
  // claims success without it goes to the fail callback too, so no page ever shows the empty
  // texts and zeros a reply class fills in for what is missing.
  const std::optional<std::string>& missingPayload() const { return missingPayload_; }

  // The factory of the reply class that belongs to the request class named `apiClassName`;
  // empty when no class of the derived name is registered.
  using Factory = std::function<std::shared_ptr<KDMNetworkResponseBase>()>;
  static Factory responseClassForAPIClass(std::string_view apiClassName);
  // "KDMLoginAPI" -> "KDMLoginResponse": every "API" replaced.
  static std::string responseClassNameForAPIClass(std::string_view apiClassName);
  // Registers (or replaces) the factory under `className`. Thread-safe.
  static bool registerResponseClass(std::string className, Factory factory);

 protected:
  // The kinds a reply class reads its members as: a figure is a number or a text that reads as
  // a number; a flag a number, a text or a boolean (what the type-safe getter reads); a text a
  // text or a number; an object has at least one member (the class reads members of it); a
  // list is an array, empty or not.
  enum class MemberKind { Figure, Flag, Text, Object, List };
  // A member a reply class cannot do without: what the page shows or acts on that has no
  // meaning when absent. `key` is a member of the object it is declared on.
  struct DeclaredMember {
    std::string_view key;
    MemberKind kind;
  };
  // Declares the members of `object` that the reply class reads and cannot do without, with
  // their kinds; the first one missing or of another kind is kept as missingPayload(), so a
  // reply that claims success without it goes to the fail callback. False when one fails (or
  // the object itself is none). Every member not declared keeps the meaning its reader gives
  // it when absent.
  bool declareMembers(const platform::Json* object, std::initializer_list<DeclaredMember> members);
  bool declareMembers(const std::optional<platform::Json>& dictionary, std::initializer_list<DeclaredMember> members);
  // Whether `value` is of `kind`.
  static bool isOfKind(const platform::Json& value, MemberKind kind);

  // The array under `key` of `dictionary`, for a reply class whose page shows that list; null,
  // and the key kept as missingList(), when the dictionary is none or holds no array there. An
  // empty array is a list (the page's empty state).
  const platform::Json* requiredList(const std::optional<platform::Json>& dictionary, std::string_view key);
  // The same inside a part of the payload (null: that part is missing, so is the list).
  const platform::Json* requiredList(const platform::Json* object, std::string_view key);
  // The data object of a main-API reply (the dictionary a reply class is given) or of a reply
  // of a back end without a data envelope, for a class that reads members of it; null, and
  // "data" kept as missingPayload(), when the dictionary is none, no object or an empty one
  // (a reply with nothing in it is not read as zeros and empty texts).
  const platform::Json* requiredData(const std::optional<platform::Json>& dictionary);
  // The object under `key` of `dictionary` (the "data" object of a PHP reply, a part of a
  // payload the page cannot show without); null, and the key kept as missingPayload(), when
  // the dictionary is none or holds no object with members there.
  const platform::Json* requiredObject(const std::optional<platform::Json>& dictionary, std::string_view key);
  const platform::Json* requiredObject(const platform::Json* object, std::string_view key);
  // The value under `key` of `dictionary` when it is of `kind` (declared as one member); null,
  // and the key kept as missingPayload(), when it is absent, null or of another kind.
  const platform::Json* requiredValue(const std::optional<platform::Json>& dictionary, std::string_view key,
                                      MemberKind kind);
  const platform::Json* requiredValue(const platform::Json* object, std::string_view key, MemberKind kind);
  // Notes a member the reply class found missing or unusable (the first one noted is kept).
  void requiredMemberMissing(std::string_view key);

 private:
  std::optional<std::string> missingList_;
  bool lacksItsResult_ = false;
  std::optional<std::string> missingPayload_;
  std::optional<std::string> message_;
  std::optional<std::string> resultCode_;
  int64_t result_ = 0;
  std::optional<std::string> phpResultCode_;
  int64_t phpResult_ = 10;
  std::optional<platform::Json> originalDict_;
};

template <class R>
bool registerResponseClass(std::string className) {
  return KDMNetworkResponseBase::registerResponseClass(
      std::move(className), [] { return std::static_pointer_cast<KDMNetworkResponseBase>(std::make_shared<R>()); });
}

// Registers reply class `Class` under its own name when the program starts. An inline variable,
// so it may stand in a header: any translation unit that sees it registers the class.
#define KDM_REGISTER_RESPONSE_CLASS(Class) \
  inline const bool kdmResponseClassRegistered_##Class = ::app::registerResponseClass<Class>(#Class)

}  // namespace app
