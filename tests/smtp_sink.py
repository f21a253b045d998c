"""A mail server for the tests, on loopback only.

    smtp_sink.py DIRECTORY REFUSED_PATTERN

Listens on 127.0.0.1 at a port of the system's choosing and writes that port
to DIRECTORY/port once it accepts connections. Every recipient a client names
is noted in DIRECTORY/recipients, one to a line, whether taken or not; a
recipient matching REFUSED_PATTERN (a regular expression) is refused with 550.
Each message taken is stored as DIRECTORY/message-N.eml, and its recipients
in DIRECTORY/message-N.to. Runs until SIGTERM.
"""

import asyncio
import os
import re
import signal
import socket
import sys

from aiosmtpd.smtp import SMTP


class Sink:
    def __init__(self, directory, refused):
        self.directory = directory
        self.refused = re.compile(refused)
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, options):
        with open(os.path.join(self.directory, "recipients"), "a") as out:
            out.write(address + "\n")
        if self.refused.fullmatch(address):
            return "550 5.1.1 <%s>: no fax line at that number" % address
        envelope.rcpt_tos.append(address)
        return "250 2.1.5 Recipient taken"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.directory, "message-%d" % self.count)
        with open(stem + ".to", "w") as out:
            out.write("\n".join(envelope.rcpt_tos) + "\n")
        # Written under another name first: a reader never sees half a mail.
        with open(stem + ".part", "wb") as out:
            out.write(envelope.original_content)
        os.rename(stem + ".part", stem + ".eml")
        return "250 2.0.0 Message taken"


async def serve(directory, refused):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    sink = Sink(directory, refused)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(sink), sock=listener)
    port_file = os.path.join(directory, "port")
    with open(port_file + ".part", "w") as out:
        out.write("%d\n" % listener.getsockname()[1])
    os.rename(port_file + ".part", port_file)
    stop = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, stop.set)
    await stop.wait()
    server.close()
    await server.wait_closed()


if __name__ == "__main__":
    asyncio.run(serve(sys.argv[1], sys.argv[2]))
