#!/usr/bin/env bash
# Runs a command under a private Xvfb display. JUCE windows need the window-manager atoms to exist,
# which a bare X server without a window manager does not create, so we intern them first.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
# A number another server holds answers too, so the server's lock file must name ours; else another number.
for _ in 1 2 3 4 5 6 7 8; do
  number=$(( 90 + RANDOM % 400 ))
  Xvfb ":$number" -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=":$number"
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  [ "$(tr -d ' \n' < "/tmp/.X$number-lock" 2>/dev/null)" = "$xvfb_pid" ] && break
  kill $xvfb_pid 2>/dev/null || true
done
for atom in _NET_SUPPORTED _NET_WM_STATE _NET_WM_STATE_FULLSCREEN _NET_WM_STATE_HIDDEN \
            _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ _NET_WM_STATE_SKIP_TASKBAR \
            _NET_WM_STATE_ABOVE _NET_WM_NAME _NET_WM_ICON _NET_WM_PID _NET_WM_PING \
            _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_DIALOG \
            _NET_WM_WINDOW_TYPE_COMBO _NET_WM_WINDOW_TYPE_DND _NET_WM_WINDOW_TYPE_TOOLTIP \
            _NET_WM_WINDOW_TYPE_POPUP_MENU _NET_WM_WINDOW_TYPE_DROPDOWN_MENU _NET_FRAME_EXTENTS \
            _NET_REQUEST_FRAME_EXTENTS _NET_ACTIVE_WINDOW _NET_WORKAREA _MOTIF_WM_HINTS \
            _KDE_NET_WM_WINDOW_TYPE_OVERRIDE UTF8_STRING XdndAware WM_DELETE_WINDOW WM_TAKE_FOCUS \
            WM_PROTOCOLS WM_STATE WM_CHANGE_STATE; do
  xprop -root -f "$atom" 8s -set "$atom" "" >/dev/null 2>&1 || true
done
"$@"
