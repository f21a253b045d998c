#!/bin/sh
# Telvo's Ymodem-1K G upload. The door runs this in its directory with the
# caller's line as standard input and output; $1 is the port number (not
# needed here).
# rb has no streaming (G) mode: it asks for YMODEM with CRC-16 ("C"),
# which the caller's program must fall back to or be set to; it takes 1K
# blocks as they come.
#
# The caller's program names the file, so rb receives into a private
# directory first (-R -R: no paths, no subdirectories, no hidden files; -b the
# bytes as sent, -u the name's letter case kept, -q no progress reports). A
# file then joins the door's files only under a plain name that nothing here
# has in any letter case and that is not one of the door's own, and never
# executable, whatever mode the sender asked for.
umask 077
stage=$(mktemp -d ./.upload.XXXXXX) || exit 1
trap 'rm -rf "$stage"' EXIT
trap 'exit 1' HUP INT TERM
(cd "$stage" && exec rb -R -R -b -u -q)
for file in "$stage"/*; do
  name=${file##*/}
  upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
  case $upper in
    '' | [-.]* | *[!A-Z0-9._-]* | *..*) continue ;;
    FAXUSER.DAT | FAXUSER.TMP | FAXUSER.BAK | FAXLOCAL.TXT | FAXZONE[123].TXT) continue ;;
    HINGEX.ERR | BITFAX | BITFAXTX.LOG | TELVOWLC.ANS | TELVOWLC.ASC) continue ;;
    INSTRUCT.TXT | XMDCRC.BAT | XMD1K.BAT | XM1KG.BAT | YMD.BAT | YMD1KG.BAT | ZMD.BAT) continue ;;
  esac
  [ -f "$file" ] && [ ! -L "$file" ] || continue
  ls -A | tr '[:lower:]' '[:upper:]' | grep -Fqx -- "$upper" && continue
  chmod 600 "$file" && ln "$file" "./$name"
done
