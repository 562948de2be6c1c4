// The entry of the window library the client loads when it opens a window (see WindowLauncher):
// the window and the console beside it, until one of them ends the run.
#include "platform/shell/DesktopWindow.h"
#include "platform/shell/Shell.h"
#include "platform/shell/WindowLauncher.h"

extern "C" __attribute__((visibility("default"))) void kdm_desktop_window_run(platform::WindowLauncher::Launch* launch) {
  platform::DesktopWindow desktop(launch->window, launch->shell, launch->options);
  if (!desktop.show(&launch->why)) return;
  launch->shown = true;
  if (launch->shell) launch->shell->start([&desktop] { desktop.quit(); });
  desktop.run();
  if (launch->shell) launch->shell->stop();
}
