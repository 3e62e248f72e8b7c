"""Headless Chromium driven through the DevTools protocol, and a static web
server for the site, each on a free port of the loopback and with its own
scratch directory, for the web page's tests and benchmarks."""
import base64
import functools
import http.server
import itertools
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM = os.environ.get("CHROMIUM", shutil.which("chromium") or "/usr/bin/chromium")


class Skip(Exception):
    """What the tests need is missing on this machine."""


class Failure(Exception):
    pass


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class SiteServer:
    """Serves `site` on 127.0.0.1 at a free port until closed."""

    def __init__(self, site):
        handler = functools.partial(_QuietHandler, directory=site)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """One headless Chromium with a fresh profile and one page."""

    def __init__(self, extra_args=()):
        if not os.path.exists(CHROMIUM):
            raise Skip("chromium is not installed (tools/setup-deps installs it)")
        self.profile = tempfile.mkdtemp(prefix="reelsmith-chromium-")
        self.downloads = os.path.join(self.profile, "downloads")
        os.mkdir(self.downloads)
        args = [CHROMIUM, "--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-default-browser-check",
                "--autoplay-policy=no-user-gesture-required", "--remote-debugging-port=0",
                f"--user-data-dir={self.profile}", *extra_args]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append("about:blank")
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.ids = itertools.count(1)
        self.events = []
        try:
            self.socket = websocket.create_connection(self._page_socket(), timeout=120, suppress_origin=True)
            self.call("Page.enable")
            self.call("Runtime.enable")
            self.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.downloads,
                                                     "eventsEnabled": True})
        except Exception:
            self.close()
            raise

    def _page_socket(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.process.poll() is not None:
                raise Failure(f"chromium ended at start with status {self.process.returncode}")
            if time.monotonic() > deadline:
                raise Failure("chromium did not open its DevTools port")
            time.sleep(0.05)
        time.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        deadline = time.monotonic() + 30
        while True:
            try:
                targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5))
                pages = [t for t in targets if t.get("type") == "page"]
                if pages:
                    return pages[0]["webSocketDebuggerUrl"]
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise Failure("chromium shows no page")
            time.sleep(0.05)

    def call(self, method, params=None):
        """Sends one DevTools command and returns its result."""
        ident = next(self.ids)
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params or {}}))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == ident:
                if "error" in reply:
                    raise Failure(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def evaluate(self, expression, await_promise=True):
        """The value of a JavaScript expression on the page."""
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": await_promise,
                                                "returnByValue": True})
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise Failure(f"{expression[:200]}: {text}")
        return result["result"].get("value")

    def navigate(self, url):
        self.events.clear()
        self.call("Page.navigate", {"url": url})
        self.wait_for("document.readyState === 'complete' && !!window.reelsmith", 60)

    def reload(self):
        self.call("Page.reload", {"ignoreCache": False})
        time.sleep(0.2)
        self.wait_for("document.readyState === 'complete' && !!window.reelsmith", 60)

    def wait_for(self, expression, timeout=60, interval=0.05):
        """Waits until `expression` is true on the page; its last value otherwise fails."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except Failure:
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"not true after {timeout} s: {expression}")
            time.sleep(interval)

    def key(self, key, code=None, modifiers=0, text=None):
        """Presses and releases one key as the user would (modifiers: 1 Alt, 2 Ctrl, 4 Meta, 8 Shift)."""
        down = {"type": "keyDown" if text is None else "keyDown", "key": key, "code": code or key,
                "modifiers": modifiers}
        if text is not None:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", down)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code or key,
                                             "modifiers": modifiers})

    def type_text(self, text):
        for ch in text:
            self.key(ch, text=ch)

    def png(self, data_url):
        prefix = "data:image/png;base64,"
        if not data_url or not data_url.startswith(prefix):
            raise Failure(f"not a PNG data URL: {str(data_url)[:60]}")
        return base64.b64decode(data_url[len(prefix):])

    def close(self):
        try:
            if getattr(self, "socket", None):
                self.socket.close()
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
