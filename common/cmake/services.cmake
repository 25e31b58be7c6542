# The application's services: the crash reporter's front and the usage-event gate in front of it.
set(dir "${PROJECT_SOURCE_DIR}/common/vezodazi_zazivu")
radodora_library(common_services
  SOURCES
    "${dir}/services/SentryService.cpp" "${dir}/services/AnalyticsService.cpp"
  DEPS common_preferences platform_foundation)
