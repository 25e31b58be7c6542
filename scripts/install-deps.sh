#!/usr/bin/env bash
# Installs what the project needs on Debian 12, and nothing when it is all there: each need is
# checked by a command or a header, and apt-get runs (with one update first) only for what is
# missing. Node packages come from js/package-lock.json, installed again only when it changed.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
need_cmd() { have_cmd "$1" || missing+=("$2"); }
need_file() { compgen -G "$1" >/dev/null || missing+=("$2"); }

need_cmd cmake cmake
need_cmd ninja ninja-build
need_cmd g++ g++
need_cmd ccache ccache
need_cmd pkg-config pkg-config
need_cmd xvfb-run xvfb
need_cmd xauth xauth
# The launch benchmark runs the application on an X display with a window manager, and watches
# the server for the window's first drawing.
need_cmd openbox openbox
need_file "/usr/include/xcb/damage.h" libxcb-damage0-dev
need_cmd xdg-open xdg-utils
need_cmd dbus-daemon dbus-daemon
need_cmd pdftotext poppler-utils
# The install test checks the desktop entry with it.
need_cmd desktop-file-validate desktop-file-utils
need_file "/usr/lib/*/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" qt6-base-dev
need_file "/usr/lib/*/cmake/Qt6PrintSupport/Qt6PrintSupportConfig.cmake" qt6-base-dev
need_file "/usr/lib/qt6/libexec/moc" qt6-base-dev-tools
need_file "/usr/lib/*/cmake/Qt6WebEngineWidgets/Qt6WebEngineWidgetsConfig.cmake" qt6-webengine-dev
need_file "/usr/lib/*/cmake/Qt6WebChannel/Qt6WebChannelConfig.cmake" qt6-webchannel-dev
# Pages drawn in software on a display without direct rendering use Qt Quick's software renderer,
# and the display is asked about its extensions on Qt's own connection (what another program's
# clipboard holds is asked on an X connection of our own).
need_file "/usr/lib/*/cmake/Qt6Quick/Qt6QuickConfig.cmake" qt6-declarative-dev
need_file "/usr/include/xcb/xcb.h" libxcb1-dev
need_file "/usr/lib/*/cmake/Qt6OpenGLWidgets/Qt6OpenGLWidgetsConfig.cmake" libqt6opengl6-dev
need_file "/usr/lib/*/cmake/Qt6Svg/Qt6SvgConfig.cmake" qt6-svg-dev
need_file "/usr/include/GL/gl.h" libgl-dev
need_file "/usr/include/xkbcommon/xkbcommon.h" libxkbcommon-dev
need_file "/usr/include/webkitgtk-4.1/JavaScriptCore/JavaScript.h" libjavascriptcoregtk-4.1-dev
need_file "/usr/include/gumbo.h" libgumbo-dev
# A coloured page's PDF is rewritten with it to fill its sheets.
need_file "/usr/include/qpdf/QPDF.hh" libqpdf-dev
need_file "/usr/include/yaml.h" libyaml-dev
need_file "/usr/include/sqlite3.h" libsqlite3-dev
need_file "/usr/include/unicode/regex.h" libicu-dev
need_file "/usr/include/fontconfig/fontconfig.h" libfontconfig-dev
need_file "/usr/include/hunspell/hunspell.hxx" libhunspell-dev
need_file "/usr/share/hunspell/en_US.dic" hunspell-en-us
need_file "/usr/include/gio-unix-2.0/gio/gdesktopappinfo.h" libglib2.0-dev
need_file "/usr/include/gtest/gtest.h" libgtest-dev
need_file "/usr/include/gmock/gmock.h" libgmock-dev
need_file "/usr/include/benchmark/benchmark.h" libbenchmark-dev
need_file "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" fonts-dejavu-core
# Emoji typed into a note are drawn with it; without it they show as empty boxes.
need_file "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf" fonts-noto-color-emoji
need_file "/usr/lib/*/libtcmalloc_minimal.so.4" libtcmalloc-minimal4

# Node.js for the front-end packages. Debian's npm is installed only with Debian's nodejs: a
# Node.js that is already there brings its own npm.
if [ -f js/package.json ]; then
  if ! have_cmd node; then
    missing+=(nodejs)
    have_cmd npm || missing+=(npm)
  elif ! have_cmd npm && dpkg -s nodejs 2>/dev/null | grep -q '^Version: .*deb'; then
    missing+=(npm)
  fi
fi

if [ ${#missing[@]} -gt 0 ]; then
  # Several checks may name one package.
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f js/package-lock.json ]; then
  if ! have_cmd npm; then
    echo "npm is missing: install Node.js with its npm" >&2
    exit 1
  fi
  stamp=js/node_modules/.radodora-lock-sha256
  want=$(sha256sum js/package-lock.json | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    echo "Installing the front-end packages (npm ci)"
    (cd js && npm ci --no-audit --no-fund --loglevel=error)
    echo "$want" > "$stamp"
  fi
fi
