// The my-cars pages the app makes by class name, and the pages every bought-car list leads to.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace app {

// Makes the my-cars pages known by class name ("MyCarViewController", the followed list, and
// "AfterSaleViewController", the after-sale menu) and registers their layouts.
void registerMyCarsPages();

// The dealer's customer managers, made by class name; a plain page under the title "我的客户经理"
// while no subsystem has registered that class.
std::shared_ptr<platform::ViewController> customerManagerListPage();

// Opens the delivery progress of an order (a page of the mobile web host) over `page`.
// The address of an order's delivery progress on the mobile web host, with the token of the
// signed-in dealer's session that makes the page his.
std::string deliveryProgressAddress(const std::string& orderSerial);
void openDeliveryProgress(platform::ViewController& page, const std::string& orderSerial);

}  // namespace app
