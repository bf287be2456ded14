#!/usr/bin/env bash
# velquin-host's output files named as a FIFO or through symbolic links: a FIFO gets the bytes and stays a
# FIFO (refused when nothing reads it), a link stays a link and the file it names is written.
#   special-outputs.sh <velquin-host> <bundle>
set -euo pipefail
host=$1
bundle=$2
dir=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts a reader of a FIFO (its pid in $reader) and waits until it waits for a writer, so that the host
# finds a reader.
read_fifo() {
  cat "$1" > "$2" &
  reader=$!
  local i
  for i in $(seq 100); do
    [ "$(cat /proc/$reader/wchan 2>/dev/null)" = wait_for_partner ] && return
    sleep 0.1
  done
  fail "the reader of $1 did not start"
}
is_wav() { [ "$(head -c 4 "$1")" = RIFF ]; }

mkfifo render.fifo state.fifo
read_fifo render.fifo render.got
render_reader=$reader
read_fifo state.fifo state.got
state_reader=$reader
"$host" "$bundle" --seconds 0.1 --render render.fifo --save-state state.fifo > fifo.txt || fail "FIFO run: $(cat fifo.txt)"
# A FIFO replaced by a file leaves its reader waiting for a writer that never comes.
[ -p render.fifo ] && [ -p state.fifo ] || { kill "$render_reader" "$state_reader"; fail "a FIFO was replaced"; }
wait "$render_reader" "$state_reader"
is_wav render.got || fail "the FIFO did not get the WAV file"
[ -s state.got ] || fail "the FIFO did not get the state"

# Nothing reads the FIFO: the run fails at once and the FIFO stays.
if timeout 60 "$host" "$bundle" --seconds 0.1 --render render.fifo > unread.txt 2>&1; then
  fail "a FIFO without a reader was written"
fi
grep -q "nothing reads the FIFO" unread.txt || fail "no reason given: $(cat unread.txt)"
[ -p render.fifo ] || fail "the unread FIFO was replaced"

# Links: one to an existing file, one to a file still to be made, in another folder.
mkdir real
echo old > real/out.wav
ln -s real/out.wav out.wav
ln -s real/out.state out.state
"$host" "$bundle" --seconds 0.1 --render out.wav --save-state out.state > links.txt || fail "link run: $(cat links.txt)"
[ -L out.wav ] && [ -L out.state ] || fail "a link was replaced"
is_wav real/out.wav || fail "the link's file did not get the WAV file"
[ -s real/out.state ] || fail "the link's file did not get the state"
[ "$(ls real | wc -l)" = 2 ] || fail "files left beside: $(ls real)"
echo "special outputs: ok"
