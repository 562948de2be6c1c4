// The recommended and subscribed cars as other subsystems reach them: the page by class name and
// the settings' switch of the daily pop-up.
#pragma once

namespace app {

// Registers "YouLikeListViewController", "YouLikeFilterViewController" and
// "LikeCarsSettingListViewController" and installs the pop-up manager as the settings' switch.
void installRecommendationEntries();

}  // namespace app
