# Markdown-to-HTML rendering (helpers/, helpers/html_renderers/, tovari/).
set(dir "${PROJECT_SOURCE_DIR}/common/vezodazi_zazivu")
radodora_library(common_rendering
  SOURCES
    "${dir}/helpers/MarkdownCommands.cpp"
    "${dir}/helpers/MarkdownFrontMatter.cpp"
    "${dir}/helpers/MarkdownItJS.cpp"
    "${dir}/helpers/MarkdownRenderer.cpp"
    "${dir}/helpers/RemarkJS.cpp"
    "${dir}/helpers/ScriptResources.cpp"
    "${dir}/helpers/HtmlTemplate.cpp"
    "${dir}/helpers/html_renderers/BootstrapContainer.cpp"
    "${dir}/helpers/html_renderers/ItemBlocks.cpp"
    "${dir}/tovari/filters/Filters.cpp"
    "${dir}/tovari/filters/LocalReferenceFilters.cpp"
    "${dir}/tovari/filters/kelbor/ColorFilter.cpp"
    "${dir}/tovari/pipelines/Pipelines.cpp"
  DEPS common_preferences common_extensions zunafel platform_html yaml_loader kamuvet platform_js
       platform_foundation)
