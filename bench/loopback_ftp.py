# SPDX-License-Identifier: GPL-3.0-or-later
"""A glftpd-like control server on 127.0.0.1 for the zefrun-cli benchmarks, in a thread.

Asyncio, so hundreds of connections cost one thread: each gets its greeting
greeting_delay seconds after the accept, then USER/PASS log in, every SITE command gets
the body lines site_lines(word) yields (each "200- " and a line) and "200 Command
Successful.", and QUIT says goodbye and closes.
"""
import asyncio
import threading

CHUNK_LINES = 10000


class LoopbackFtp:
    def __init__(self, greeting_delay=0.0, site_lines=None):
        self.greeting_delay = greeting_delay
        self.site_lines = site_lines or (lambda word: ["%s line %d" % (word, n + 1) for n in range(5)])
        self.accepted = 0
        self.most_at_once = 0
        self._open = 0
        self._loop = asyncio.new_event_loop()
        ready = threading.Event()
        threading.Thread(target=self._run, args=(ready,), daemon=True).start()
        ready.wait()

    def _run(self, ready):
        asyncio.set_event_loop(self._loop)
        server = self._loop.run_until_complete(
            asyncio.start_server(self._serve, "127.0.0.1", 0, backlog=1024))
        self.port = server.sockets[0].getsockname()[1]
        ready.set()
        self._loop.run_forever()

    async def _serve(self, reader, writer):
        self.accepted += 1
        self._open += 1
        self.most_at_once = max(self.most_at_once, self._open)
        try:
            await asyncio.sleep(self.greeting_delay)
            writer.write(b"220 bench-site (glFTPd 2.x Linux+TLS) ready.\r\n")
            while True:
                line = await reader.readline()
                if not line:
                    return
                word, _, rest = line.decode("latin-1").strip().partition(" ")
                word = word.upper()
                if word == "USER":
                    writer.write(b"331 Password required for %s.\r\n" % rest.encode("latin-1"))
                elif word == "PASS":
                    writer.write(b"230 User logged in.\r\n")
                elif word == "SITE":
                    await self._site(writer, rest.split(" ")[0].upper())
                elif word == "QUIT":
                    writer.write(b"221 Goodbye.\r\n")
                    await writer.drain()
                    return
                else:
                    writer.write(b"500 Command not understood.\r\n")
                await writer.drain()
        finally:
            self._open -= 1
            writer.close()

    async def _site(self, writer, word):
        chunk = []
        for line in self.site_lines(word):
            chunk.append("200- %s\r\n" % line)
            if len(chunk) == CHUNK_LINES:
                writer.write("".join(chunk).encode("latin-1"))
                chunk = []
                await writer.drain()
        chunk.append("200 Command Successful.\r\n")
        writer.write("".join(chunk).encode("latin-1"))
