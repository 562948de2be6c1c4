// libcurl draws the boundary of a multipart body (the photo uploads) from OpenSSL's random
// generator on the network thread; OpenSSL keeps that thread's generator state until the process
// ends, which the leak checker reports although nothing of ours is lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }
