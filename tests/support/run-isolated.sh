#!/usr/bin/env bash
# Runs one test program with a fresh HOME, application-data folder, trash and virtual MIDI folder.
root=$(mktemp -d "${TMPDIR:-/tmp}/tembrel-test.XXXXXX")
mkdir -p "$root/home/.local/share/Trash/files" "$root/home/.config" "$root/home/Desktop" "$root/midi"
export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" TEMBREL_VIRTUAL_MIDI_DIR="$root/midi" TEMBREL_TEST_ISOLATED=1
# No display unless the program starts its own: with DISPLAY empty the framework tries :0, which the
# private X server of another test program may hold and take away mid-test.
export DISPLAY=:65000
"$@"
rc=$?
rm -rf "$root"
exit $rc
