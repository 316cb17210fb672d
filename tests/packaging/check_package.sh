#!/usr/bin/env bash
# Builds the .deb from a configured and built tree, then checks it as an installer would see
# it: where each file lands, what it depends on, that the desktop entry and the MIME type are
# valid, and that the packaged program answers. Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
deb=$(ls "$work"/orvanta_"$version"_*.deb)
dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/files"
echo "$(basename "$deb"):"
cat "$work/files"

fail() { echo "FAIL: $*"; exit 1; }
for path in ./usr/bin/orvanta ./usr/share/applications/orvanta.desktop \
    ./usr/share/icons/hicolor/scalable/apps/orvanta.svg \
    ./usr/share/icons/hicolor/scalable/mimetypes/application-x-orvanta-plan.svg \
    ./usr/share/mime/packages/orvanta.xml; do
    grep -qx -- "$path" "$work/files" || fail "$path is not in the package"
done

# The modules the program loads on first use, the workbook writer and the print preview,
# lie where the program looks for them, and every library they need is found.
modules=()
for module in workbook print; do
    modules+=("$(grep -E "^\./usr/lib/(.+/)?orvanta/liborvanta-$module\.so$" "$work/files")") \
        || fail "the $module module is not in the package"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6printsupport6 libqt6gui6 libxlsxwriter4 libminizip1 \
    qt6-qpa-plugins fonts-dejavu-core qt6-translations-l10n; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "no dependency on $needed"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/orvanta.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
grep -qx 'Exec=orvanta %f' "$desktop" || fail "the desktop entry does not start the program"
grep -qx 'Icon=orvanta' "$desktop" || fail "the desktop entry names another icon"
grep -qx 'MimeType=application/x-orvanta-plan;' "$desktop" || fail "no plan file type"

# The MIME database built from the package alone knows the plan file by its suffix.
update-mime-database "$root/usr/share/mime"
grep -q 'application/x-orvanta-plan:\*\.orvanta' "$root/usr/share/mime/globs" \
    || fail "*.orvanta is not a plan file"
grep -q 'Piano turni Orvanta' "$root/usr/share/mime/application/x-orvanta-plan.xml" \
    || fail "the plan file type has no comment"

for module in "${modules[@]}"; do
    ! ldd "$root/$module" | grep -q 'not found' || fail "$module misses a library"
done

answer=$("$root/usr/bin/orvanta" --version)
[ "$answer" = "orvanta $version" ] || fail "the packaged program answers '$answer'"
echo "package checked: $(wc -l <"$work/files") entries"
