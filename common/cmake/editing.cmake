# The editor's Markdown line rules, the pipe-table clean-up and the destinations and texts of
# dropped links (helpers/): pure text transforms, no view and no settings.
set(dir "${PROJECT_SOURCE_DIR}/common/vezodazi_zazivu")
radodora_library(common_editing
  SOURCES
    "${dir}/helpers/MarkdownLinkDestination.cpp"
    "${dir}/helpers/MarkdownLinkText.cpp"
    "${dir}/helpers/MarkdownStringHelper.cpp"
    "${dir}/helpers/MarkdownTableCleanup.cpp"
  DEPS common_extensions platform_foundation)
