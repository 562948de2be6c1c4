// The account pages the home tab bar makes by class name.
#pragma once

namespace app {

// Makes the personal-centre and more pages known by class name.
void registerAccountPages();

}  // namespace app
