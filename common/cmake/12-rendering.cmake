# Subsystem 12: Markdown-to-HTML rendering (helpers/, helpers/html_renderers/, tovari/).
set(dir "${PROJECT_SOURCE_DIR}/common/vezodazi_zazivu")
radodora_library(common_rendering
  SOURCES
    "${dir}/helpers/MarkdownCommands.cpp"
    "${dir}/helpers/MarkdownFrontMatter.cpp"
    "${dir}/helpers/MarkdownItJS.cpp"
    "${dir}/helpers/MarkdownRenderer.cpp"
    "${dir}/helpers/RemarkJS.cpp"
    "${dir}/helpers/ScriptResources.cpp"
  DEPS common_preferences common_extensions yaml_loader kamuvet platform_js platform_foundation)
