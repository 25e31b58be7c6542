# The foundation extensions: value coercions, logging, path and URL conversions, text positions,
# string helpers, path values (categories/), the file-system helpers, the library file filter and
# property-list files (helpers/).
# The two settings they read come from the inline readers of models/Preferences.h; the rest of that
# class is common_preferences, which stands on this library and is never linked by it.
set(dir "${PROJECT_SOURCE_DIR}/common/vezodazi_zazivu")
radodora_library(common_extensions REGISTER
  SOURCES
    "${dir}/categories/Coercions.cpp" "${dir}/categories/Hyperlink.cpp"
    "${dir}/categories/Logging.cpp" "${dir}/categories/PathConversions.cpp"
    "${dir}/categories/StringHelpers.cpp" "${dir}/categories/TextPositions.cpp"
    "${dir}/helpers/FileExtensions.cpp" "${dir}/helpers/FileSystem.cpp"
    "${dir}/categories/Pathname.cpp" "${dir}/helpers/Registration.cpp"
    "${dir}/helpers/PList.cpp"
  DEPS kamuvet yaml_loader benchmark_timing platform_foundation)
