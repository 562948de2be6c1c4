// The once-a-day recommendation pop-up: due when it is switched on, a dealer is signed in, a
// centre city is selected and no pop-up was shown yet on this calendar day (Gregorian, in the
// device's zone). It asks for the recommended cars and, when there are some, shows the first two;
// only then is the day counted. Confirming opens the recommended-cars page.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/SettingManager.h"
#include "discovery/HomeGuessLikeCar.h"
#include "discovery/HomeGuessLikeView.h"
#include "discovery/KDMGuessLikeCarsAPI.h"

namespace app {

inline constexpr char kUserDefaultsGuessLikePopEnabledKey[] = "kUserDefaultsGuessLikePopEnabledKey";
inline constexpr char kUserDefaultsGuessLikePopTimeKey[] = "kUserDefaultsGuessLikePopTimeKey";

class GuessLikePopManager {
 public:
  static GuessLikePopManager& sharedInstance();
  // The settings' switch of the pop-up, forwarding to the manager of the current app context.
  static std::shared_ptr<GuessLikeSwitch> settingsSwitch();

  // `mayShow`, when given, is asked again when the cars come: a pop-up no longer wanted where the
  // dealer is by then is not shown, and the day stays free for the next try.
  void popGuessLike(std::function<bool()> mayShow = {});
  bool checkIsNeedPopGuessLike() const;
  void requestGuessLikeCarsWithCompletion(std::function<void(const std::vector<HomeGuessLikeCar>&)> completion);

  // On unless switched off; stored under kUserDefaultsGuessLikePopEnabledKey.
  bool isGuessLikeEnabled() const;
  void setIsGuessLikeEnabled(bool enabled);

  const std::shared_ptr<HomeGuessLikeView>& tipsView() const { return tipsView_; }
  const std::shared_ptr<KDMGuessLikeCarsAPI>& guessLikeCarsApi() const { return guessLikeCarsApi_; }

 private:
  friend class AppContext;
  GuessLikePopManager() = default;

  std::shared_ptr<HomeGuessLikeView> tipsView_;
  std::shared_ptr<KDMGuessLikeCarsAPI> guessLikeCarsApi_;
};

}  // namespace app
