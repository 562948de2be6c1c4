#include "discovery/YouLikeEntry.h"

#include "core/PageClassRegistry.h"
#include "core/SettingManager.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/YouLikeListViewController.h"

namespace app {

void installRecommendationEntries() {
  registerPageClass("YouLikeListViewController", [] { return std::make_shared<YouLikeListViewController>(); });
  setGuessLikeSwitch(GuessLikePopManager::settingsSwitch());
}

}  // namespace app
