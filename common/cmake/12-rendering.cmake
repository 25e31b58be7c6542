# Subsystem 12: Markdown-to-HTML rendering (helpers/, helpers/html_renderers/, tovari/).
set(dir "${PROJECT_SOURCE_DIR}/common/vezodazi_zazivu")
set(rendering_sources
  "${dir}/helpers/MarkdownCommands.cpp"
  "${dir}/helpers/MarkdownItJS.cpp"
  "${dir}/helpers/MarkdownRenderer.cpp"
  "${dir}/helpers/RemarkJS.cpp"
  "${dir}/helpers/ScriptResources.cpp")
set(rendering_deps common_preferences kamuvet platform_js platform_foundation)
if(TARGET yaml_loader)
  list(APPEND rendering_sources "${dir}/helpers/MarkdownFrontMatter.cpp")
  list(APPEND rendering_deps yaml_loader)
endif()
radodora_library(common_rendering SOURCES ${rendering_sources} DEPS ${rendering_deps})
