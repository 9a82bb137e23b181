#!/bin/sh
# Runs a test program on a fresh Xvfb display with a private D-Bus session bus.
#   run_xvfb_dbus.sh PROGRAM [ARGS...]
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
rc=$?
# The accessibility bus that AT-SPI starts outlives the session bus: end the ones whose socket lies below the
# test's working folder (each test keeps its runtime folder there).
pkill -f -- "at-spi2/accessibility.conf .*unix:path=$PWD/" 2>/dev/null
exit "$rc"
