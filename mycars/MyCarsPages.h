// The my-cars pages the app makes by class name.
#pragma once

namespace app {

// Makes the my-cars list page known by class name ("MyCarViewController", the followed list) and
// registers its layout.
void registerMyCarsPages();

}  // namespace app
