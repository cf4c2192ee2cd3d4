"""Headless Chromium driven over the DevTools protocol on a pipe (no network port,
nothing beyond Python's standard library): trusted key presses and clicks, page
expressions, screenshots, and the console's and the network's events.

    with Browser(flags) as browser:
        browser.navigate(url)
        browser.evaluate("document.title")
        browser.press("f")
"""
import base64
import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

KEYS = {  # key: (code, Windows virtual key code, text)
    "f": ("KeyF", 70, "f"), "Escape": ("Escape", 27, ""), " ": ("Space", 32, " "), "Enter": ("Enter", 13, "\r"),
}


class BrowserError(RuntimeError):
    pass


class Browser:
    def __init__(self, flags, width=1280, height=720):
        self.profile = tempfile.mkdtemp(prefix="page-test-profile-")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        # The browser reads commands on fd 3 and writes answers on fd 4.
        low = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_browser_r, from_browser_w)]
        os.close(to_browser_r)
        os.close(from_browser_w)

        def pipes():
            os.dup2(low[0], 3)
            os.dup2(low[1], 4)
        self.process = subprocess.Popen(
            ["chromium", *flags, "--remote-debugging-pipe", "--user-data-dir=" + self.profile,
             "--window-size=%d,%d" % (width, height), "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=pipes, pass_fds=(3, 4))
        for fd in low:
            os.close(fd)
        self.next_id = 0
        self.lock = threading.Lock()
        self.answers = {}
        self.events = []          # (method, params) of every event, in order
        self.event_seen = threading.Condition()
        self.session = None
        threading.Thread(target=self.read_loop, daemon=True).start()
        targets = self.command("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.command("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True},
                                    session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.command(domain + ".enable")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        try:
            self.command("Browser.close", session=False, timeout=10)
        except (BrowserError, OSError):
            pass
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self.to_browser, self.from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def read_loop(self):
        buffer = b""
        while True:
            try:
                data = os.read(self.from_browser, 65536)
            except OSError:
                data = b""
            if not data:
                with self.event_seen:
                    self.answers[None] = "the browser closed its pipe"
                    self.event_seen.notify_all()
                return
            buffer += data
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                message = json.loads(message)
                with self.event_seen:
                    if "id" in message:
                        self.answers[message["id"]] = message
                    else:
                        self.events.append((message.get("method"), message.get("params", {})))
                    self.event_seen.notify_all()

    def command(self, method, params=None, session=True, timeout=60):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self.event_seen:
            while ident not in self.answers:
                if None in self.answers:
                    raise BrowserError(self.answers[None])
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError("no answer to %s in %d s" % (method, timeout))
                self.event_seen.wait(left)
            answer = self.answers.pop(ident)
        if "error" in answer:
            raise BrowserError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def navigate(self, url):
        self.command("Page.navigate", {"url": url})

    def evaluate(self, expression, timeout=60):
        result = self.command("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                   "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def wait_for(self, expression, timeout, poll=0.05):
        """Polls expression until it is true; its last value (false when timeout passed)."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value or time.monotonic() > deadline:
                return value
            time.sleep(poll)

    def press(self, key):
        code, virtual, text = KEYS[key]
        common = {"key": key, "code": code, "windowsVirtualKeyCode": virtual, "nativeVirtualKeyCode": virtual}
        self.command("Input.dispatchKeyEvent", dict(common, type="keyDown", text=text) if text
                     else dict(common, type="rawKeyDown"))
        self.command("Input.dispatchKeyEvent", dict(common, type="keyUp"))

    def click(self, selector):
        """A trusted click in the middle of the element; False when it is not shown."""
        box = self.evaluate("(function(e) { if (!e || !e.offsetParent) return null;"
                            " var r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })"
                            "(document.querySelector(%s))" % json.dumps(selector))
        if not box:
            return False
        for kind in ("mousePressed", "mouseReleased"):
            self.command("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                      "button": "left", "clickCount": 1})
        return True

    def screenshot(self, path):
        data = self.command("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def viewport(self, width, height, scale=1):
        self.command("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                            "deviceScaleFactor": scale, "mobile": False})

    def event_count(self):
        with self.event_seen:
            return len(self.events)

    def events_since(self, start, method=None):
        with self.event_seen:
            return [(m, p) for m, p in self.events[start:] if method is None or m == method]

    def console_faults(self, start=0):
        """Uncaught exceptions and error entries of the console since event start, as text."""
        faults = []
        for method, params in self.events_since(start):
            if method == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                faults.append("uncaught: " + (details.get("exception", {}).get("description") or details.get("text")))
            elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
                faults.append("console error: %s %s" % (params["entry"]["text"], params["entry"].get("url", "")))
        return faults

    def wire_bytes(self, start=0):
        """Bytes received from the network (headers and bodies) since event start, by URL."""
        urls, total = {}, {}
        for method, params in self.events_since(start):
            if method == "Network.requestWillBeSent":
                urls[params["requestId"]] = params["request"]["url"]
            elif method == "Network.loadingFinished":
                url = urls.get(params["requestId"], "?")
                total[url] = total.get(url, 0) + params["encodedDataLength"]
        return total

