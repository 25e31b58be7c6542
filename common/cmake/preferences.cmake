# The preferences store (models/Preferences*). It stands on the file helpers of
# common_extensions; the two settings those helpers read are inline in models/Preferences.h, so
# common_extensions never links this library.
set(dir "${PROJECT_SOURCE_DIR}/common/vezodazi_zazivu")
radodora_library(common_preferences REGISTER
  SOURCES
    "${dir}/models/Preferences.cpp" "${dir}/models/PreferencesThemes.cpp"
    "${dir}/models/PreferencesSystem.cpp" "${dir}/models/PreferencesRegistration.cpp"
  DEPS common_extensions roridurov kamuvet platform_foundation)
