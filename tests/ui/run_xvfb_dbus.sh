#!/bin/sh
# Runs a test program on a fresh Xvfb display with a private D-Bus session bus.
#   run_xvfb_dbus.sh PROGRAM [ARGS...]
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
