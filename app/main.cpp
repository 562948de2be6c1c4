// The client's process entry. Until the app shell lands it only checks its arguments and reports
// that the client core is ready.
#include <cstdio>
#include <cstring>
#include <string>

#include "KdmConfig.h"

int main(int argc, char** argv) {
  std::string dataDir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) dataDir = argv[++i];
  }
  std::printf("client core ready (data folder: %s, main API: %s)\n",
              dataDir.empty() ? "(none)" : dataDir.c_str(), kdm_config::kMainApiHost);
  return 0;
}
