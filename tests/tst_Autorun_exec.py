"""Prints the command line that a desktop session reads from an entry's Exec key.

GLib's key-file and shell parsers do the string-value unescaping and the argument quoting, as a
session's launcher does. Field codes are then expanded as for a start without files or addresses:
"%%" gives "%", any other code gives nothing. The arguments are written separated by NUL bytes, in
UTF-8.
"""
import re
import sys

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

entry = GLib.KeyFile()
entry.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
command = entry.get_string("Desktop Entry", "Exec")
ok, argv = GLib.shell_parse_argv(command)
if not ok:
    sys.exit(1)
expanded = [re.sub(r"%(.)", lambda code: "%" if code.group(1) == "%" else "", arg, flags=re.S) for arg in argv]
sys.stdout.buffer.write("\0".join(expanded).encode("utf-8"))
