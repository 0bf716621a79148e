#!/bin/sh
# The emulator of the Windows build's tests: runs a Windows program under Wine, in the prefix that
# WINEPREFIX names (the preset gives one inside the build directory; the first run creates it).
# - WINEDEBUG=-all: Wine's own messages on the error stream would pass for the program's.
# - WINEDLLOVERRIDES: a new prefix offers no .NET or HTML engine to install (on a desktop, that
#   dialog would wait for an answer).
# - setarch -R, where the host allows it: Wine reserves fixed addresses as it starts, and a
#   randomised address layout that holds one of them fails the start now and then ("failed to map
#   the shared user data", exit status 1), about once in 400 runs here.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if setarch -R true 2>/dev/null; then exec setarch -R wine "$@"; fi
exec wine "$@"
