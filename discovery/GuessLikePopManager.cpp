/*
 * Decides whether the daily pop-up is due, fetches the cars for it and shows them. popGuessLike
 * runs the checks, then the request; its completion asks the caller again, stores the time and
 * puts up the view. The switch and the time of the last showing live in the user defaults, so both
 * outlast the manager, which itself holds the current request and view.
 */
#include "discovery/GuessLikePopManager.h"

#include "core/RootNavigation.h"
#include "core/net/KDMNetworkEngines.h"
#include "core/session/UserManager.h"
#include "core/util/AppContext.h"
#include "discovery/LocationManager.h"
#include "discovery/YouLikeListViewController.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"

namespace app {

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

// Holds no manager of its own: each call looks it up again, so the switch follows the app context
// current at that moment.
class ManagerSwitch : public GuessLikeSwitch {
 public:
  bool isGuessLikeEnabled() const override { return GuessLikePopManager::sharedInstance().isGuessLikeEnabled(); }
  void setIsGuessLikeEnabled(bool enabled) override { GuessLikePopManager::sharedInstance().setIsGuessLikeEnabled(enabled); }
};

}  // namespace

GuessLikePopManager& GuessLikePopManager::sharedInstance() { return AppContext::current().shared<GuessLikePopManager>(); }

std::shared_ptr<GuessLikeSwitch> GuessLikePopManager::settingsSwitch() { return std::make_shared<ManagerSwitch>(); }

bool GuessLikePopManager::isGuessLikeEnabled() const {
  // A missing key must be tested apart, because boolForKey alone reads it as false and the pop-up
  // would start switched off.
  return !defaults().hasKey(kUserDefaultsGuessLikePopEnabledKey) || defaults().boolForKey(kUserDefaultsGuessLikePopEnabledKey);
}

void GuessLikePopManager::setIsGuessLikeEnabled(bool enabled) {
  defaults().setBool(enabled, kUserDefaultsGuessLikePopEnabledKey);
  defaults().synchronize();
}

bool GuessLikePopManager::checkIsNeedPopGuessLike() const {
  if (!isGuessLikeEnabled()) return false;
  if (!UserManager::sharedInstance().currentUser()) return false;
  auto city = LocationManager::selectedCityName();
  if (!city || city->empty()) return false;
  auto stored = defaults().objectForKey(kUserDefaultsGuessLikePopTimeKey);
  // No stored time, or a value that is not a number, counts as not shown yet.
  if (!stored || !stored->is_number()) return true;
  return !platform::isSameDay(stored->get<double>(), platform::environment().now());
}

void GuessLikePopManager::popGuessLike(std::function<bool()> mayShow) {
  if (!checkIsNeedPopGuessLike()) return;
  requestGuessLikeCarsWithCompletion([mayShow = std::move(mayShow)](const std::vector<HomeGuessLikeCar>& cars) {
    // No cars: the day stays free for another try.
    if (cars.empty()) return;
    // Asked before the time is stored, so a refusal here does not use up the day.
    if (mayShow && !mayShow()) return;
    auto& manager = GuessLikePopManager::sharedInstance();
    defaults().setDouble(platform::environment().now(), kUserDefaultsGuessLikePopTimeKey);
    defaults().synchronize();
    manager.tipsView_ = platform::makeView<HomeGuessLikeView>();
    manager.tipsView_->setCars(cars);
    manager.tipsView_->showWithCompletion([](bool confirmed) {
      if (!confirmed) return;
      auto page = std::make_shared<YouLikeListViewController>();
      page->setType(0);
      if (auto* root = rootNavigation()) root->presentViewController(platform::NavigationController::make(page));
    });
  });
}

void GuessLikePopManager::requestGuessLikeCarsWithCompletion(
    std::function<void(const std::vector<HomeGuessLikeCar>&)> completion) {
  // A call made while a request is running is dropped, and its completion is not called; the
  // running request keeps its own.
  if (guessLikeCarsApi_ && guessLikeCarsApi_->isRequesting()) return;
  auto user = UserManager::sharedInstance().currentUser();
  guessLikeCarsApi_ = std::make_shared<KDMGuessLikeCarsAPI>(user ? user->sessionId : std::nullopt, true);
  guessLikeCarsApi_->setSuccessBlock([completion](const std::shared_ptr<KDMNetworkResponseBase>& response) {
    std::vector<HomeGuessLikeCar> cars;
    // A reply of another type leaves the list empty and still completes, whereas a failed request
    // does not call the completion. Either way popGuessLike stores no time.
    if (auto reply = std::dynamic_pointer_cast<KDMGuessLikeCarsResponse>(response)) {
      for (const auto& car : reply->cars()) {
        // The mileage field is in ten thousand kilometres, as the car lists show it; a car without
        // a registration year reads 未上牌 alone.
        const std::string year = car->year.value_or("");
        // Year "2015" with mileage "3.2" gives "2015年上牌 3.2万公里". An empty year, or one containing
        // 未上, gives "未上牌 3.2万公里", which avoids adding 年上牌 to a text that already says
        // unregistered.
        const bool registered = !year.empty() && year.find("未上") == std::string::npos;
        cars.push_back({car->auctionTitle.value_or(""),
                        (registered ? year + "年上牌" : std::string("未上牌")) + " " + car->kilometers.value_or("") + "万公里"});
      }
    }
    if (completion) completion(cars);
  });
  guessLikeCarsApi_->setFailBlock([](const std::optional<platform::HttpError>&) {});
  guessLikeCarsApi_->startInEngine(KDMNetworkEngines::engineForRole(KDMNetworkEngines::Role::Net));
}

}  // namespace app
