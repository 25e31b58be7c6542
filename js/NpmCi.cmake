# Installs the front-end packages with `npm ci` when js/package-lock.json differs from the one last
# installed. The hash of the installed lock file is kept in node_modules, where scripts/install-deps.sh
# keeps it too, so a build started after that script installs nothing again.
#   cmake -DJS_DIR=<js folder> -DNPM=<npm> -DSTAMP=<build stamp> -P NpmCi.cmake
file(SHA256 "${JS_DIR}/package-lock.json" want)
set(marker "${JS_DIR}/node_modules/.radodora-lock-sha256")
set(have "")
if(EXISTS "${marker}")
  file(READ "${marker}" have)
  string(STRIP "${have}" have)
endif()
if(NOT have STREQUAL want)
  message(STATUS "Installing the front-end packages (npm ci)")
  execute_process(
    COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY "${JS_DIR}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${JS_DIR} (exit ${rc})")
  endif()
  file(WRITE "${marker}" "${want}\n")
endif()
file(TOUCH "${STAMP}")
