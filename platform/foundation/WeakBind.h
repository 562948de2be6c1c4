// Binds a callback to an owner it must not keep alive: the callback runs with the owner while the
// owner lives and does nothing once it is gone. It replaces the hand-written
//
//   std::weak_ptr<Base> weak = weak_from_this();
//   ... [weak] { if (auto self = std::static_pointer_cast<Page>(weak.lock())) self->refresh(); }
//
// with
//
//   ... weakBind(this, [](Page& self) { self.refresh(); })
//
// The callback receives the owner as its most derived known type (the one given to weakBind)
// followed by whatever the caller passes, so it fits any std::function<void(Args...)>.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace platform {

namespace detail {

// Whether `weak` never had an owner (as opposed to one that is gone).
template <typename T>
bool neverOwned(const std::weak_ptr<T>& weak) {
  const std::weak_ptr<T> none;
  return !weak.owner_before(none) && !none.owner_before(weak);
}

[[noreturn]] inline void unownedBind(const char* type) {
  std::fprintf(stderr,
               "weakBind: an object of %s is not owned by a shared_ptr yet (bound from its constructor?); "
               "the callback could never reach it\n",
               type);
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail

// `owner` must already be owned by a shared_ptr (it derives from enable_shared_from_this, maybe
// through a base class). A bind made before that (in the owner's constructor) could never run: it
// stops the program, in every build type, rather than leave a control that silently does nothing.
// A bind made while the owner is going (in its destructor) is allowed and does nothing.
template <typename Owner, typename Fn>
auto weakBind(Owner* owner, Fn fn) {
  auto weak = owner->weak_from_this();
  if (detail::neverOwned(weak)) detail::unownedBind(typeid(Owner).name());
  return [weak = std::move(weak), fn = std::move(fn)](auto&&... args) {
    if (auto locked = weak.lock()) {
      fn(static_cast<Owner&>(*locked), std::forward<decltype(args)>(args)...);
    }
  };
}

template <typename Owner, typename Fn>
auto weakBind(const std::shared_ptr<Owner>& owner, Fn fn) {
  return [weak = std::weak_ptr<Owner>(owner), fn = std::move(fn)](auto&&... args) {
    if (auto locked = weak.lock()) fn(*locked, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace platform
