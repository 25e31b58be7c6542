# Copies the resources folder SRC to DST, skipping files that are already the same, and leaving
# out the build description itself and the desktop's files (installed in the desktop's folders).
file(MAKE_DIRECTORY "${DST}")
file(COPY "${SRC}/" DESTINATION "${DST}" PATTERN "CMakeLists.txt" EXCLUDE
     PATTERN "desktop" EXCLUDE)
