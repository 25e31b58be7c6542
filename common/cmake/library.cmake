# The note library model (models/, models/concerns/) and the folder refresh
# service (services/). The entity classes are defined by this library's registration, so every
# executable that reads the index lists `common_library` in its LIBS.
set(dir "${PROJECT_SOURCE_DIR}/common/vezodazi_zazivu")
radodora_library(common_library REGISTER
  SOURCES
    "${dir}/models/Database.cpp" "${dir}/models/DocumentPackage.cpp"
    "${dir}/models/concerns/NoteFilesystem.cpp" "${dir}/models/concerns/ChangeMonitorOSX.cpp"
    "${dir}/models/Note.cpp" "${dir}/models/NoteCollection.cpp"
    "${dir}/models/CollectionSource.cpp" "${dir}/models/LibraryRegistration.cpp"
    "${dir}/models/AppInfo.cpp" "${dir}/models/LeftOutReports.cpp"
    "${dir}/services/FolderRefreshService.cpp" "${dir}/helpers/FSEventsCollection.cpp"
  DEPS common_rendering common_preferences common_extensions zoq kamuvet platform_store
    platform_fsevents platform_foundation yaml_loader)
