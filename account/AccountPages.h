// The account pages the home tab bar makes by class name.
#pragma once

namespace app {

// Makes the account pages known by class name: the personal centre, the more page, sign-up,
// find password, change password, feedback, the application for auction authority and the
// registration-success and application-complete pages.
void registerAccountPages();

}  // namespace app
