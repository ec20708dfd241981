# Build settings: values a release build sets, with safe defaults for a
# development build. Empty means "no value yet"; the code treats an empty
# setting as not configured.

set(HN_BUNDLE_IDENTIFIER "app.haulnet.maclauncher" CACHE STRING "CFBundleIdentifier of the launcher")
set(HN_BUILD_NUMBER "1" CACHE STRING "CFBundleVersion of the launcher")
set(HN_RELEASE_CHANNEL "stable" CACHE STRING "HNXReleaseChannel: the channel this build was released on")
set(HN_REPORT_DELIVERY_ENABLED OFF CACHE BOOL "HNXReportDeliveryEnabled: whether failure reports may be sent")
set(HN_REPORT_SERVICE_HOST "" CACHE STRING "HNXReportServiceHost: the failure-report service's host, \"host\" or \"host:port\" (https); empty: reports are never sent")
set(HN_REPORT_RECIPIENT "" CACHE STRING "HNXReportRecipient: the e-mail address of the report service's operator, shown before sending")
set(HN_WEB_API_HOST "" CACHE STRING "HNXWebAPIHost: the multiplayer service's web API host, \"host\" or \"host:port\" (https)")
set(HN_UPDATE_FEED_URL "" CACHE STRING "SUFeedURL: the update feed (https)")
set(HN_UPDATE_PUBLIC_KEY "" CACHE STRING "SUPublicEDKey: Base64 Ed25519 key that signs updates")
set(HN_WARNINGS_AS_ERRORS OFF CACHE BOOL "Treat compiler warnings as errors")
