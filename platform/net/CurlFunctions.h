/* The libcurl functions the HTTP client looks up when it loads the library, as an X-macro list
 * (X(name) for each). Plain C, so that a stand-in libcurl in the tests provides exactly these. */
#pragma once

/* Every function but curl_global_init, which starts the library and is looked up with them. */
#define KDM_CURL_CALLS(X) \
  X(curl_easy_cleanup) \
  X(curl_easy_getinfo) \
  X(curl_easy_init) \
  X(curl_easy_setopt) \
  X(curl_easy_strerror) \
  X(curl_free) \
  X(curl_mime_addpart) \
  X(curl_mime_data) \
  X(curl_mime_filename) \
  X(curl_mime_free) \
  X(curl_mime_init) \
  X(curl_mime_name) \
  X(curl_mime_type) \
  X(curl_multi_add_handle) \
  X(curl_multi_cleanup) \
  X(curl_multi_info_read) \
  X(curl_multi_init) \
  X(curl_multi_perform) \
  X(curl_multi_poll) \
  X(curl_multi_remove_handle) \
  X(curl_multi_wakeup) \
  X(curl_slist_append) \
  X(curl_slist_free_all) \
  X(curl_url) \
  X(curl_url_cleanup) \
  X(curl_url_get) \
  X(curl_url_set)

#define KDM_CURL_FUNCTIONS(X) \
  X(curl_global_init) \
  KDM_CURL_CALLS(X)
