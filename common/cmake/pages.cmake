# Pages of the library's own notes and folders: the adapters through which the note library model's
# nodes are items of the page assembly, with their rendered-page cache files. It stands on both the
# model (common_library) and the renderer (common_rendering), which the model links, so it is a
# library of its own above them. Its registration installs how the cache files are dropped when the
# rendering settings change: list `common_pages` in the LIBS of anything that builds pages of nodes.
set(dir "${PROJECT_SOURCE_DIR}/common/vezodazi_zazivu")
radodora_library(common_pages REGISTER
  SOURCES
    "${dir}/helpers/NodePages.cpp"
    "${dir}/helpers/NodePagesRegistration.cpp"
  DEPS common_library common_rendering common_preferences common_extensions kamuvet
    platform_foundation)
