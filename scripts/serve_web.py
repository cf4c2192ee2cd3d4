#!/usr/bin/python3
"""Serves the web build to this computer only, as the page wants it served.

    scripts/serve_web.py [FOLDER] [--port N] [--rate RATE] [--delay MS]

FOLDER (default build-web) is served at http://localhost:N/ (default 8000) on
127.0.0.1 alone: nothing on the network can reach it. Each file goes out in its
precompressed form when the browser takes it (FILE.br, else FILE.gz, as
scripts/build_web.sh writes them, with Content-Encoding), the wasm as
application/wasm; every answer may be cached but is checked again (ETag,
Last-Modified), so a reload of an unchanged page gets 304 and transfers almost
nothing. Only files inside FOLDER are served: a path that leads out of it (../,
links) is refused.

For tests, the output can be slowed as a network would: --rate caps the bytes
per second of all answers together (a number, or with kbit, Mbit, kB or MB:
10Mbit), and --delay waits MS milliseconds before each answer (a round trip).
"""
import argparse
import email.utils
import http.server
import os
import re
import sys
import threading
import time
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm", ".png": "image/png", ".json": "application/json",
    ".txt": "text/plain; charset=utf-8", ".css": "text/css; charset=utf-8",
}
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]  # the smaller first
CHUNK = 16384  # bytes written at a time


def parse_rate(text):
    """Bytes per second from 10Mbit, 500kbit, 2MB, 100kB or a plain number."""
    m = re.fullmatch(r"\s*([0-9.]+)\s*(kbit|mbit|kb|mb|)\s*(/s)?\s*", text, re.IGNORECASE)
    if not m:
        raise argparse.ArgumentTypeError("a rate is a number of bytes per second, or 10Mbit, 500kbit, 2MB, 100kB")
    scale = {"": 1, "kbit": 125, "mbit": 125000, "kb": 1000, "mb": 1000000}[m.group(2).lower()]
    rate = float(m.group(1)) * scale
    if rate <= 0:
        raise argparse.ArgumentTypeError("the rate must be above 0")
    return rate


class Pacer:
    """Holds all answers together to `rate` bytes per second (None: no limit)."""

    def __init__(self, rate):
        self.rate = rate
        self.lock = threading.Lock()
        self.free_at = time.monotonic()

    def take(self, count):
        if not self.rate:
            return
        with self.lock:
            now = time.monotonic()
            self.free_at = max(self.free_at, now) + count / self.rate
            wait = self.free_at - now
        if wait > 0:
            time.sleep(wait)


class WebServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, folder, port=8000, rate=None, delay_ms=0.0, handler=None, quiet=False):
        self.folder = os.path.realpath(folder)
        self.pacer = Pacer(rate)
        self.delay = delay_ms / 1000.0
        self.quiet = quiet
        self.sent_lock = threading.Lock()
        self.sent = []  # (path, status, encoding, bytes on the wire) of each answer, in order
        super().__init__(("127.0.0.1", port), handler or WebHandler)

    def count(self, path, status, encoding, size):
        with self.sent_lock:
            self.sent.append((path, status, encoding, size))


class WebHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "serve_web"

    def log_message(self, format, *args):
        if not self.server.quiet:
            sys.stderr.write("%s %s\n" % (self.log_date_time_string(), format % args))

    def do_HEAD(self):
        self.serve(body=False)

    def do_GET(self):
        self.serve(body=True)

    def local_path(self):
        """The file under the folder that the request names, or None when it names none."""
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        path = urllib.parse.unquote(path)
        if "\0" in path or "\\" in path:
            return None
        if path.endswith("/"):
            path += "index.html"
        full = os.path.realpath(os.path.join(self.server.folder, path.lstrip("/")))
        if os.path.commonpath([full, self.server.folder]) != self.server.folder or not os.path.isfile(full):
            return None
        return full

    def accepted(self):
        """Content codings the browser takes (q above 0)."""
        taken = set()
        for item in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = item.strip().partition(";")
            q = re.search(r"q\s*=\s*([0-9.]+)", params)
            if name and (not q or float(q.group(1)) > 0):
                taken.add(name.strip().lower())
        return taken

    def send_plain(self, status, text):
        data = (text + "\n").encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.write_paced(data)
        self.server.count(self.path, status, "", len(data))

    def write_paced(self, data):
        for at in range(0, len(data), CHUNK):
            part = data[at:at + CHUNK]
            self.server.pacer.take(len(part))
            self.wfile.write(part)

    def serve(self, body):
        if self.server.delay:
            time.sleep(self.server.delay)
        full = self.local_path()
        if full is None:
            return self.send_plain(404, "not found: %s" % self.path)
        encoding, sent = "", full
        taken = self.accepted()
        for name, suffix in ENCODINGS:
            if name in taken and os.path.isfile(full + suffix) and os.path.getmtime(full + suffix) >= os.path.getmtime(full):
                encoding, sent = name, full + suffix
                break
        stat = os.stat(sent)
        etag = '"%x-%x%s"' % (stat.st_mtime_ns, stat.st_size, "-" + encoding if encoding else "")
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        headers = [("Content-Type", TYPES.get(os.path.splitext(full)[1], "application/octet-stream")),
                   ("ETag", etag), ("Last-Modified", modified), ("Cache-Control", "no-cache"),
                   ("Vary", "Accept-Encoding")]
        if encoding:
            headers.append(("Content-Encoding", encoding))
        if self.unchanged(etag, stat.st_mtime):
            self.send_response(304)
            for name, value in headers[1:]:
                self.send_header(name, value)
            self.end_headers()
            self.server.count(self.path, 304, encoding, 0)
            return
        self.send_response(200)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        size = 0
        if body:
            with open(sent, "rb") as f:
                data = f.read()
            self.write_paced(data)
            size = len(data)
        self.server.count(self.path, 200, encoding, size)

    def unchanged(self, etag, mtime):
        match = self.headers.get("If-None-Match")
        if match is not None:
            return etag in [t.strip() for t in match.split(",")] or match.strip() == "*"
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return int(mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError):
                return False
        return False


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[1],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("folder", nargs="?", default=os.path.join(root, "build-web"))
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--rate", type=parse_rate, help="bytes per second of all answers together (10Mbit, 2MB ...)")
    parser.add_argument("--delay", type=float, default=0.0, metavar="MS", help="milliseconds before each answer")
    options = parser.parse_args(argv[1:])
    if not os.path.isfile(os.path.join(options.folder, "index.html")):
        print("serve_web.py: %s has no index.html: build the page first (./scripts/build_web.sh)"
              % options.folder, file=sys.stderr)
        return 1
    try:
        server = WebServer(options.folder, options.port, options.rate, options.delay)
    except OSError as error:
        print("serve_web.py: cannot listen on 127.0.0.1:%d: %s" % (options.port, error.strerror), file=sys.stderr)
        return 1
    print("serving %s at http://localhost:%d/ (this computer only; Ctrl+C stops)" % (options.folder, options.port))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
