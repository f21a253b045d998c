#!/bin/sh
# Telvo's Xmodem-1K G upload. The door runs this in its directory with the
# caller's line as standard input and output; $1 is the port number (not
# needed here), $2 the file name the caller gave, as XMODEM carries none.
# rx has no streaming (G) mode: it asks for XMODEM-1K with CRC-16 ("C"),
# which the caller's program must fall back to or be set to.
#
# rx: -c CRC-16, -b the bytes as sent, -u the name's letter case kept, -q no
# progress reports, -R no paths or hidden files. rx would replace a file of
# the same name, so a name that is not plain, or that is taken here in any
# letter case, receives nothing.
name=$2
case $name in '' | [-.]* | *[!A-Za-z0-9._-]*) exit 1 ;; esac
upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
ls -A | tr '[:lower:]' '[:upper:]' | grep -Fqx -- "$upper" && exit 1
exec rx -c -b -u -q -R -- "$name"
