/* A stand-in for libcurl whose start is held: the client's program loads it in place of the real
 * one (it is found first through LD_LIBRARY_PATH). Its curl_global_init waits until a byte comes
 * through the FIFO that KDM_HELD_CURL_GATE names, then fails, so the program goes on without HTTP.
 * Every other function the client looks up is here so that the lookup succeeds; none is called. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/net/CurlFunctions.h"

int curl_global_init(long flags);
int curl_global_init(long flags) {
  (void)flags;
  const char* gate = getenv("KDM_HELD_CURL_GATE");
  if (gate) {
    int fd = open(gate, O_RDONLY);
    if (fd >= 0) {
      char byte;
      ssize_t got = read(fd, &byte, 1);
      (void)got;
      close(fd);
    }
  }
  return 2; /* CURLE_FAILED_INIT */
}

#define KDM_HELD_CURL_UNUSED(name) \
  void* name(void);                \
  void* name(void) { return NULL; }
KDM_CURL_CALLS(KDM_HELD_CURL_UNUSED)
