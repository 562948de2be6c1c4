// What a subsystem does at the application's moments without the app shell knowing its insides:
// the shell's start-up hands each subsystem's participant to the app delegate, which calls it
// after its own steps for the launch, a session declared expired elsewhere, and each return to
// the active state. Every call does nothing unless overridden.
#pragma once

#include <nlohmann/json.hpp>

namespace app {

class LaunchParticipant {
 public:
  virtual ~LaunchParticipant() = default;
  // The window is shown, the engines exist and the root navigator has begun.
  virtual void applicationDidFinishLaunching(const nlohmann::json& launchOptions) { (void)launchOptions; }
  // The dealer has been signed out because the session was used elsewhere; the login page is
  // being shown.
  virtual void sessionDidExpire() {}
  virtual void applicationDidBecomeActive() {}
};

}  // namespace app
