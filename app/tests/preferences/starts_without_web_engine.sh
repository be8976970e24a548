#!/usr/bin/env bash
# The app's first window comes up without the OpenGL stack and without the web engine (both are
# loaded only by the QR sign-in process), without libcups (loaded by the diagnosis) and without
# libcurl and OpenSSL (loaded by the first request); a request without libcurl fails cleanly.
# Run on a virtual X display (xcb), where OpenGL is available, so that a start-up that set it up
# would show in the process's mappings.
#
#   starts_without_web_engine.sh APP
set -euo pipefail
app=$1

if [ -z "${VELQUIN_START_TEST_INNER:-}" ]; then
  export VELQUIN_START_TEST_INNER=1
  unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

work=$(mktemp -d)
export HOME=$work/home
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
"$app" >"$work/app.log" 2>&1 &
pid=$!
cleanup() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The setup window is up once a window titled Velquin is mapped on the display.
shown=""
for _ in $(seq 200); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Velquin'; then
    shown=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$shown" ]; then
  echo "the setup window did not open" >&2
  cat "$work/app.log" >&2
  exit 1
fi
sleep 1

maps=$(cat "/proc/$pid/maps")
if ! grep -q 'libqxcb' <<<"$maps"; then
  echo "the app did not draw through xcb" >&2
  exit 1
fi
status=0
# libGLX and libEGL are the dispatchers QtGui links; the drivers behind them load with a context.
# libcups comes with the diagnosis's scheduler queries only, libcurl and libssl with the first
# request. Qt 6.8 (Debian 13) loads every image-format plugin with the first window; its PDF
# plugin (qt6-image-formats-plugin-pdf) brings QtNetwork, and with it libssl and, through
# libproxy, libcurl-gnutls, which the app never uses: libssl is then Qt's, said and not
# counted; the app's own libcurl.so.4 is still looked for.
ssl_pattern='libssl\.so'
if grep -q '/imageformats/libqpdf\.so' <<<"$maps"; then
  echo "note: Qt's PDF image-format plugin came with the first window and brought libssl" >&2
  ssl_pattern=''
fi
for library in libGLX_mesa libEGL_mesa libLLVM _dri\.so libQt6WebEngineCore libQt6Quick libcups \
  'libcurl\.so' $ssl_pattern; do
  if grep -q "$library" <<<"$maps"; then
    echo "loaded with the first window: $(grep -o "/[^ ]*$library[^ ]*" <<<"$maps" | head -1)" >&2
    status=1
  fi
done

# Without a usable libcurl the first request fails as a failed transfer does (exit 4, the
# server "cannot be reached"; the loader's own line goes to the system log), and nothing
# crashes: an empty file stands in for libcurl.so.4.
mkdir -p "$work/no-libcurl"
: >"$work/no-libcurl/libcurl.so.4"
code=0
LANG=C LC_ALL=C LANGUAGE=en LD_LIBRARY_PATH=$work/no-libcurl "$app" --configure \
  --server 127.0.0.1 --port 9 --no-https --no-proxy --print-user-id 1 --printer-name bench \
  </dev/null >"$work/no-libcurl.log" 2>&1 || code=$?
if [ "$code" -eq 3 ]; then
  echo "this machine has no network address: the sign-in without libcurl was not reached" >&2
elif [ "$code" -ne 4 ] || ! grep -q 'cannot be reached' "$work/no-libcurl.log"; then
  echo "without libcurl --configure ended with $code:" >&2
  cat "$work/no-libcurl.log" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "the first window came up without OpenGL and without the web engine, libcups or libcurl"
exit "$status"
