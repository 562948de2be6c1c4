/*
 * Registers a factory for each of three pages under its class name, so that callers can open them
 * without their headers, and hands the pop-up's switch to the settings. Every factory call makes a
 * new page.
 */
#include "discovery/YouLikeEntry.h"

#include "core/PageClassRegistry.h"
#include "core/SettingManager.h"
#include "discovery/GuessLikePopManager.h"
#include "discovery/LikeCarsSettingListViewController.h"
#include "discovery/YouLikeFilterViewController.h"
#include "discovery/YouLikeListViewController.h"

namespace app {

void installRecommendationEntries() {
  registerPageClass("YouLikeListViewController", [] { return std::make_shared<YouLikeListViewController>(); });
  registerPageClass("YouLikeFilterViewController", [] { return std::make_shared<YouLikeFilterViewController>(); });
  registerPageClass("LikeCarsSettingListViewController", [] { return std::make_shared<LikeCarsSettingListViewController>(); });
  setGuessLikeSwitch(GuessLikePopManager::settingsSwitch());
}

}  // namespace app
