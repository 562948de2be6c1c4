# Server hosts, the channel address and the outside services' keys are fixed at build time.
# The defaults point every role at the demo marketplace on the loopback address; a build for a
# real marketplace sets these cache variables.
set(KDM_MAIN_API_HOST   "http://127.0.0.1:8100/" CACHE STRING "main API host (may carry a path)")
set(KDM_PAY_HOST        "http://127.0.0.1:8100/pay/" CACHE STRING "card-payment host")
set(KDM_CRM_HOST        "http://127.0.0.1:8100/crm/" CACHE STRING "CRM host")
set(KDM_UPLOAD_HOST     "http://127.0.0.1:8100/upload/" CACHE STRING "image upload host")
set(KDM_PHP_HOST        "http://127.0.0.1:8100/php/" CACHE STRING "PHP API host")
set(KDM_SHARE_HOST      "http://127.0.0.1:8100/share/" CACHE STRING "share callback host")
set(KDM_MOBILE_WEB_HOST "http://127.0.0.1:8100/m/" CACHE STRING "mobile web pages host (static pages under HtmlPage/)")
set(KDM_UPDATE_HOST     "http://127.0.0.1:8100/" CACHE STRING "update host")
# The channel host: its address lookup is "http://<host>:8100/GetSocketPort.ashx" and the
# channel's default address "ws://<host>:8001/socket"; only the host's name is configuration.
# The customer-service telephone number, shown and dialled wherever the app offers to call it.
set(KDM_CUSTOMER_SERVICE_PHONE "400-810-0000" CACHE STRING "customer-service telephone number")
set(KDM_CHANNEL_HOST    "127.0.0.1" CACHE STRING "auction channel host name")
set(KDM_CARD_NETWORK_URL "http://127.0.0.1:8100/pay/demo/cardnetwork/pay" CACHE STRING
    "where the card-payment plugin stand-in has an order paid (the demo marketplace plays the card network)")
set(KDM_ANALYTICS_KEY   "demo-analytics-key" CACHE STRING "usage analytics application key")
set(KDM_PERF_AGENT_ID   "demo-perf-agent" CACHE STRING "performance agent application id")
set(KDM_WX_APP_ID       "wxdemo000000000000" CACHE STRING "messaging-app application id")
set(KDM_MAP_KEY         "demo-map-key" CACHE STRING "map service access key")
set(KDM_PUSH_APP_KEY    "demo-push-key" CACHE STRING "push service application key")
configure_file(${CMAKE_SOURCE_DIR}/cmake/KdmConfig.h.in ${CMAKE_BINARY_DIR}/generated/KdmConfig.h @ONLY)
