#include "app/ConsoleCarPage.h"

#include <memory>
#include <utility>

#include "auction/AuctionViewController.h"
#include "cardetail/CarDetailModel.h"
#include "core/PushLikePresentation.h"
#include "core/RootNavigation.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "ui/TaviProgressHUD.h"

namespace app {

namespace {

using Answer = std::function<void(const std::string& text)>;

// How often, and how long, the page is looked at before the console says it is still loading.
constexpr platform::Seconds kLookEvery = 0.1;
constexpr int kLooks = 100;

// Looks at the page: answered once it has its car or is off the screen; otherwise again later.
// `notice` is the last text the progress overlay showed meanwhile.
void watch(std::weak_ptr<AuctionViewController> weak, std::string id, int looksLeft, std::string notice, Answer answer) {
  if (TaviProgressHUD::isVisible()) {
    if (auto label = TaviProgressHUD::sharedView()->stringLabel(); label && !label->text().empty()) notice = label->text();
  }
  auto page = weak.lock();
  auto view = page ? page->viewIfLoaded() : nullptr;
  if (!view || !view->window()) {
    return answer("the car page of " + id + " closed again" + (notice.empty() ? "" : ", showing \"" + notice + "\"") + "\n");
  }
  if (page->carDetailModel() && !page->carDetailModel()->publishID.empty()) {
    return answer("opened the car page of " + id + "\n");
  }
  if (looksLeft <= 0) return answer("the car page of " + id + " is still loading\n");
  platform::after(kLookEvery, platform::mainQueue(),
                  [weak = std::move(weak), id = std::move(id), looksLeft, notice = std::move(notice),
                   answer = std::move(answer)]() mutable {
                    watch(std::move(weak), std::move(id), looksLeft - 1, std::move(notice), std::move(answer));
                  });
}

}  // namespace

const char* ConsoleCarPage::usage() {
  return "car ID                  open the car page of the car with that publish id";
}

void ConsoleCarPage::open(const std::string& args, Answer answer, std::function<std::string()> screen) {
  if (args.empty() || args.find(' ') != std::string::npos) return answer("usage: car ID\n");
  if (currentMainPageType() != kMainPageTypeHome) return answer("sign in first\n");
  auto navigation = rootNavigation();
  auto top = navigation ? navigation->topViewController() : nullptr;
  if (!top) return answer("no page is showing yet\n");
  auto page = std::make_shared<AuctionViewController>();
  page->setAuctionId(args);
  page->setControllerType(0);
  auto stack = top->navigationController();
  if (stack && !top->tabBarController()) {
    stack->pushViewController(page, true);
  } else {
    // A tab's page covers the tab bar with the pages it opens.
    presentAsPushAndPopAnimation(*top, platform::NavigationController::make(page));
  }
  Answer showing = [answer = std::move(answer), screen = std::move(screen)](const std::string& text) {
    answer(text + (screen ? screen() : std::string()));
  };
  // The page's view joins the window as its transition starts; the first look is a moment later.
  platform::after(kLookEvery, platform::mainQueue(),
                  [weak = std::weak_ptr<AuctionViewController>(page), id = args, showing = std::move(showing)]() mutable {
                    watch(std::move(weak), std::move(id), kLooks, "", std::move(showing));
                  });
}

}  // namespace app
