#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need, and nothing else.
# Runs as root, or through sudo when not root. Packages already present are left alone.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    libgtest-dev libbenchmark-dev
    qt6-base-dev qt6-qpa-plugins
    # Italian texts for Qt's own dialogs and buttons.
    qt6-translations-l10n
    # Without a font every text renders as empty boxes.
    fonts-dejavu-core
    # Spreadsheet export; minizip reads each workbook back, as the library does not report
    # every failed write.
    libxlsxwriter-dev libminizip-dev zlib1g-dev
    # Tests read the PDF pages back with pdfinfo and pdftotext, and the personal calendars
    # with a real iCalendar parser; python3 also runs the include-direction check.
    poppler-utils python3 python3-icalendar
    # The .deb: dpkg-shlibdeps finds its library dependencies; its test validates the desktop
    # entry and builds a MIME database from the package.
    dpkg-dev desktop-file-utils shared-mime-info
    # Optimised builds link with lld, which places the code run at start together.
    lld
    # Fuzz targets: clang with libFuzzer and the sanitizer runtimes.
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
