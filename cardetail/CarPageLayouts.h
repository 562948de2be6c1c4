// The layouts ("nibs") of the car page's rows, headers and footers, each registered under its
// class name. Registering again replaces them, so every page may call it as it sets up.
#pragma once

namespace app {

void registerCarPageLayouts();

}  // namespace app
