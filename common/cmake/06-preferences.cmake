# Subsystem 6: the preferences store (models/Preferences).
set(dir "${PROJECT_SOURCE_DIR}/common/vezodazi_zazivu")
radodora_library(common_preferences
  SOURCES "${dir}/models/Preferences.cpp"
  DEPS platform_foundation)
