#!/usr/bin/env python3
"""The web page in a real headless Chromium, against the native programs.

The same key scripts as the native headless runs must give the same
pictures (each <shot> and screenPNG() decoded, pixel for pixel), the same
traces less their times, and the same files on drive C. Drive C must
survive a reload; files go onto it by the file chooser and come back as
downloads; hostile input gets a message on the page and loses nothing.

    web_test.py --site BUILD/web --build BUILD --case NAME

Exit status 0 when the case passes, 1 when it fails, 77 when the machine
lacks what it needs (the site, chromium, the DevTools client).
"""
import argparse
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

SKIP = 77

try:
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import browser
except ImportError as missing:
    print(f"SKIP: the DevTools client is missing ({missing}; tools/setup-deps installs python3-websocket)")
    sys.exit(SKIP)


class Failed(Exception):
    pass


def check(condition, text):
    if not condition:
        raise Failed(text)


# PNG decoding, enough for the two writers compared here (8-bit RGB or RGBA,
# not interlaced): the pixels as RGB bytes.
def png_pixels(data):
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG")
    at, idat, width = 8, b"", 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and colour in (2, 6) and interlace == 0, f"PNG kind {depth}/{colour}/{interlace}")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if channels == 4:
        check(all(pixels[i] == 255 for i in range(3, len(pixels), 4)), "a pixel that is not opaque")
        pixels = b"".join(pixels[i:i + 3] for i in range(0, len(pixels), 4))
    return width, height, pixels


def same_picture(native_png, web_png, what):
    if os.environ.get("WEB_TEST_KEEP"):
        keep = os.environ["WEB_TEST_KEEP"]
        os.makedirs(keep, exist_ok=True)
        stem = "".join(c if c.isalnum() else "_" for c in what)
        open(os.path.join(keep, stem + "-native.png"), "wb").write(native_png)
        open(os.path.join(keep, stem + "-page.png"), "wb").write(web_png)
    w1, h1, p1 = png_pixels(native_png)
    w2, h2, p2 = png_pixels(web_png)
    check((w1, h1) == (w2, h2), f"{what}: the page's picture is {w2}x{h2}, the native one {w1}x{h1}")
    if p1 != p2:
        first = next(i for i in range(len(p1)) if p1[i] != p2[i]) // 3
        x, y = first % w1, first // w1
        raise Failed(f"{what}: first differing pixel at ({x}, {y}): native {p1[first * 3:first * 3 + 3].hex()}, "
                     f"page {p2[first * 3:first * 3 + 3].hex()}")


def canvas_shows_screen(b, what, cursor_cell=False):
    """The page's canvas holds the PC's picture as screenPNG() renders it:
    every pixel, but for those of one 8x16 cell where the text cursor may
    blink (`cursor_cell`). The canvas takes only the rows that change."""
    w1, h1, shown = png_pixels(b.png(b.evaluate("document.getElementById('screen').toDataURL('image/png')")))
    w2, h2, screen = png_pixels(b.png(b.evaluate("reelsmith.screenPNG()")))
    check((w1, h1) == (w2, h2), f"{what}: the canvas is {w1}x{h1}, the PC's picture {w2}x{h2}")
    cells = {((i // 3) % w1 // 8, (i // 3) // w1 // 16) for i in range(0, len(shown), 3)
             if shown[i:i + 3] != screen[i:i + 3]}
    check(len(cells) <= (1 if cursor_cell else 0),
          f"{what}: the canvas differs from the PC's picture in the cells {sorted(cells)[:8]}")


def events_less_times(trace_text):
    events = []
    for line in trace_text.splitlines():
        event = json.loads(line)
        event.pop("t", None)
        events.append(event)
    return events


def same_trace(native, web, what):
    a, b = events_less_times(native), events_less_times(web)
    for n, (x, y) in enumerate(zip(a, b)):
        check(x == y, f"{what}: event {n + 1} differs: native {x}, page {y}")
    check(len(a) == len(b), f"{what}: the native trace has {len(a)} events, the page's {len(b)}")


def tree(top, skip=()):
    """The files below `top`: {path with /: bytes}."""
    found = {}
    for root, _, names in os.walk(top):
        for name in names:
            full = os.path.join(root, name)
            rel = os.path.relpath(full, top).replace(os.sep, "/")
            if rel not in skip:
                with open(full, "rb") as f:
                    found[rel] = f.read()
    return found


class Context:
    def __init__(self, site, build):
        self.site, self.build = site, build
        self.scratch = tempfile.mkdtemp(prefix="reelsmith-web-test-")
        self.server = browser.SiteServer(site)
        self.browser = None
        self.runs = 0

    def open_browser(self, extra_args=()):
        if self.browser:
            self.browser.close()
        self.browser = browser.Browser(extra_args)
        return self.browser

    def close(self):
        if self.browser:
            self.browser.close()
        self.server.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def url(self, program, keys=None, **more):
        # Each address its own, so that every navigation loads the page anew.
        self.runs += 1
        query = {"program": program, "time": "00:00:00", "run": str(self.runs)}
        query.update(more)
        url = self.server.url + "?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote)
        if keys is not None:
            # Long scripts after the #, which never reaches the server.
            keys = urllib.parse.quote(keys, safe="")
            url += ("#type=" if len(keys) > 4096 else "&type=") + keys
        return url

    # The native program headless on `keys`, in a fresh directory that is
    # drive C unless `drives` says otherwise: its shots, trace and status.
    def native(self, program_args, keys, drive_c=None, name="native"):
        work = os.path.join(self.scratch, name)
        os.makedirs(work, exist_ok=True)
        drive_c = drive_c or os.path.join(work, "C")
        os.makedirs(drive_c, exist_ok=True)
        trace = os.path.join(work, "trace.jsonl")
        args = [*program_args, "--headless", "--trace", trace, "--type", keys]
        if not any(a.startswith("--drive") and "C=" in a for a in program_args):
            args += ["--drive", f"C={drive_c}"]
        done = subprocess.run(args, cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        shots = {n: open(os.path.join(work, n), "rb").read() for n in os.listdir(work) if n.endswith(".png")}
        return {"status": done.returncode, "trace": open(trace).read(), "shots": shots, "drive_c": drive_c,
                "stderr": done.stderr.decode(errors="replace")}

    # The page running `program` on `keys` to its end: its shots, trace,
    # status and messages.
    # `live`, when given, is called with the browser once the page has
    # started: it may type on the page as a user does.
    def web(self, program, keys, timeout=180, live=None, **more):
        b = self.browser or self.open_browser()
        b.navigate(self.url(program, keys, **more))
        if live:
            live(b)
        b.wait_for("reelsmith.state === 'ended'", timeout)
        shots = b.evaluate("reelsmith.shots")
        return {"status": b.evaluate("reelsmith.exitStatus"), "trace": b.evaluate("reelsmith.trace()"),
                "shots": {n: b.png(v) for n, v in shots.items()}, "messages": b.evaluate("reelsmith.messages")}

    def web_drive_c(self):
        listing = self.browser.evaluate("reelsmith.files()")
        return {f["path"]: self.web_file(f["path"]) for f in listing}

    def web_file(self, path):
        text = self.browser.evaluate(
            "(() => { const b = reelsmith.readFile(%s); let s = ''; "
            "for (let i = 0; i < b.length; i += 32768) s += String.fromCharCode.apply(null, b.subarray(i, i + 32768)); "
            "return btoa(s); })()" % json.dumps(path))
        return base64.b64decode(text)

    def compare_runs(self, native, web, what):
        check(web["status"] == native["status"],
              f"{what}: the page ended with {web['status']}, the native run with {native['status']} "
              f"({native['stderr'].strip()}; page: {web['messages']})")
        check(sorted(web["shots"]) == sorted(native["shots"]),
              f"{what}: the page took the shots {sorted(web['shots'])}, the native run {sorted(native['shots'])}")
        for name in sorted(native["shots"]):
            same_picture(native["shots"][name], web["shots"][name], f"{what}, shot {name}")
        same_trace(native["trace"], web["trace"], what)


def tinta(ctx):
    return [os.path.join(ctx.build, "tinta")]


# TINTA's editing: values, registers, Global, the step, the reset, the file
# name prompt and its Esc.
EDITING = ("<wait 300><shot 01.png>L<Up><Up><Up><shot 02.png>"
           "<Right><Right><Right>S<Down><Down><Down><Down><Down><shot 03.png>"
           "<Right><Right><Right><Right><Right>H<Up><Up><Up><Up><shot 04.png>"
           "GL<Down><Down><shot 05.png>H<Up><Up><Up><Up><Up><shot 06.png>"
           "M<Up><Up><Up><Up><Up><Up><Up><Up><Up><Up><shot 07.png>X<shot 08.png>"
           "G<Left><Left><Left><Left>R<wait 600><shot 09.png><esc><wait 200><shot 10.png>q")


def case_tinta_editing(ctx):
    # The file name prompt's caret blinks on the DOS clock: PC time runs
    # free, as the headless run's does, so that the shot falls on the same
    # phase however busy the machine. (The other cases run paced.)
    native = ctx.native(tinta(ctx), EDITING)
    web = ctx.web("tinta", EDITING, clock="free")
    ctx.compare_runs(native, web, "TINTA's editing")


# R of BESTHUES (the third record), then W of the palette to a new file.
FILES = ("rbesthues<Enter><Down><Down><Enter><shot 01.png><Right>S<Up><Up><shot 02.png>"
         "wnewlib<Enter>sea at noon<Enter><shot 03.png>q")


def case_tinta_files(ctx):
    work_c = os.path.join(ctx.scratch, "native-c")
    os.makedirs(work_c)
    shutil.copy(os.path.join(ctx.site, "library", "BESTHUES"), work_c)
    native = ctx.native(tinta(ctx), FILES, drive_c=work_c)
    web = ctx.web("tinta", FILES)
    ctx.compare_runs(native, web, "TINTA's R and W")
    web_files, native_files = ctx.web_drive_c(), tree(work_c)
    check(sorted(web_files) == sorted(native_files),
          f"drive C holds {sorted(web_files)} on the page, {sorted(native_files)} natively")
    for name in native_files:
        check(web_files[name] == native_files[name], f"drive C's {name} differs between the page and the native run")


# The complete installation, disk 2 put in when asked for it.
INSTALL = "1<Enter><Enter><Enter>yx<disk A><shot 01.png>x<shot 02.png>x"


def case_install_complete(ctx):
    dist = os.path.join(ctx.build, "dist")
    disks = ",".join(os.path.join(dist, d) for d in sorted(os.listdir(dist))
                     if d.startswith("DISK") and os.path.isdir(os.path.join(dist, d)))
    native = ctx.native([os.path.join(ctx.build, "reelsmith-install"), "--drive", f"A={disks}"], INSTALL)
    web = ctx.web("install", INSTALL, timeout=300)
    ctx.compare_runs(native, web, "INSTALL's complete run")
    web_rv = {p[3:]: v for p, v in ctx.web_drive_c().items() if p.startswith("RV/")}
    native_rv = tree(os.path.join(native["drive_c"], "RV"))
    check(sorted(web_rv) == sorted(native_rv),
          f"C:\\RV holds {len(web_rv)} files on the page, {len(native_rv)} natively: "
          f"{sorted(set(web_rv) ^ set(native_rv))[:10]}")
    for name in native_rv:
        check(web_rv[name] == native_rv[name], f"C:\\RV\\{name} differs between the page and the native run")


# The PC at its prompt: A: and DIR of disk 1 (its files' dates as on the
# site), INSTALL from the disks with disk 2 put in when asked, then C:,
# CD \RV, the installed TINTA and EXIT. (A DIR of drive C would show the
# free bytes of the disk it lives on, which differ.)
# PC time runs free, so that the prompt's blinking cursor is in the same
# phase in every shot however busy the machine. On the page the last
# commands are typed as a user types them, once the script has played.
PC_STORY = ("<wait 100><shot 01.png>a:<Enter>dir<Enter><shot 02.png>install<Enter>"
            "1<Enter><Enter><Enter>yx<disk A><shot 03.png>xx<shot 04.png>"
            "c:<Enter>cd \\rv<Enter><shot 05.png>tinta<Enter><wait 300><shot 06.png>q<shot 07.png>")
PC_TYPED = ["ver", "exit"]


def type_at_prompt(b):
    b.wait_for("'07.png' in reelsmith.shots", 300)
    # The prompt waits for a key (up to a second at a time) while its
    # cursor blinks: on and off every 114 ms, so a second has about nine
    # pictures, however long the waits.
    time.sleep(0.3)
    before = b.evaluate("reelsmith.pictures")
    time.sleep(1)
    blinks = b.evaluate("reelsmith.pictures") - before
    check(blinks >= 5, f"the cursor at the prompt changed {blinks} times in a second, not about 9")
    b.evaluate("document.getElementById('screen').focus()")
    for n, line in enumerate(PC_TYPED):
        b.type_text(line)
        b.key("Enter", code="Enter", text="\r")
        if n == 0:
            b.wait_for("reelsmith.trace().includes('\"command\":\"ver\"')", 30)
            # The canvas takes only the rows each echo changes.
            time.sleep(0.3)
            canvas_shows_screen(b, "the prompt after VER", cursor_cell=True)


def case_pc_prompt(ctx):
    dist = os.path.join(ctx.build, "dist")
    disks = ",".join(os.path.join(dist, d) for d in sorted(os.listdir(dist))
                     if d.startswith("DISK") and os.path.isdir(os.path.join(dist, d)))
    # Drive C as the page starts it: the sample library, nothing else.
    work_c = os.path.join(ctx.scratch, "native-c")
    os.makedirs(work_c)
    shutil.copy(os.path.join(ctx.site, "library", "BESTHUES"), work_c)
    typed = "".join(line + "<Enter>" for line in PC_TYPED)
    native = ctx.native([os.path.join(ctx.build, "reelsmith-pc"), "--drive", f"A={disks}"], PC_STORY + typed,
                        drive_c=work_c)
    check(native["status"] == 0, f"the native prompt ended with {native['status']}: {native['stderr']}")
    web = ctx.web("pc", PC_STORY, timeout=300, live=type_at_prompt, clock="free")
    ctx.compare_runs(native, web, "the PC's prompt")
    web_files, native_files = ctx.web_drive_c(), tree(work_c)
    check(sorted(web_files) == sorted(native_files),
          f"drive C holds {len(web_files)} files on the page, {len(native_files)} natively: "
          f"{sorted(set(web_files) ^ set(native_files))[:10]}")
    for name in native_files:
        check(web_files[name] == native_files[name], f"drive C's {name} differs between the page and the native run")
    check(ctx.browser.evaluate("getComputedStyle(document.getElementById('next-disk')).display") != "none",
          "the prompt's page has no next-disk button")
    canvas_shows_screen(ctx.browser, "the prompt's last screen", cursor_cell=True)
    # The installed tree is in the browser's storage: the next visit has it.
    b = ctx.browser
    b.wait_for("reelsmith.storage === 'saved'", 30)
    b.navigate(ctx.url("pc"))
    b.wait_for("reelsmith.state === 'running'", 60)
    kept = {f["path"]: f["size"] for f in b.evaluate("reelsmith.files()")}
    check(kept == {name: len(data) for name, data in web_files.items()},
          f"drive C after a reload differs from the installed one: {sorted(set(kept) ^ set(web_files))[:10]}")


# The sample animation, its PC time free-running as the headless run's is,
# so that every shot falls on the same frame however busy the machine.
FRAMES = "<wait 50><shot 01.png><wait 300><shot 02.png><wait 1000><shot 03.png><wait 500><shot 04.png>q"


def case_frames(ctx):
    sample = os.path.join(ctx.site, "sample")
    frames = sorted(os.path.join(sample, f) for f in os.listdir(sample))
    native = ctx.native([os.path.join(ctx.build, "frames"), "play", *frames], FRAMES)
    web = ctx.web("frames", FRAMES, clock="free")
    ctx.compare_runs(native, web, "the sample animation")


def case_reload_keeps_drive_c(ctx):
    web = ctx.web("tinta", "wkeepme<Enter>kept<Enter>q")
    check(web["status"] == 0, f"TINTA ended with {web['status']}")
    b = ctx.browser
    b.wait_for("reelsmith.storage === 'saved'", 30)
    saved = ctx.web_file("KEEPME")
    b.navigate(ctx.url("tinta"))
    b.wait_for("reelsmith.state === 'running'", 60)
    check("KEEPME" in [f["path"] for f in b.evaluate("reelsmith.files()")], "KEEPME is gone after a reload")
    check(ctx.web_file("KEEPME") == saved, "KEEPME changed over a reload")
    b.reload()
    b.wait_for("reelsmith.state === 'running'", 60)
    check(ctx.web_file("KEEPME") == saved, "KEEPME changed over a second reload")


def case_upload_then_load(ctx):
    b = ctx.open_browser()
    b.navigate(ctx.url("tinta"))
    b.wait_for("reelsmith.state === 'running' && reelsmith.pictures > 0", 60)
    mine = os.path.join(ctx.scratch, "MYPALS")
    shutil.copy(os.path.join(ctx.site, "library", "BESTHUES"), mine)
    document = b.call("DOM.getDocument")
    node = b.call("DOM.querySelector", {"nodeId": document["root"]["nodeId"], "selector": "#upload"})
    b.call("DOM.setFileInputFiles", {"nodeId": node["nodeId"], "files": [mine]})
    b.wait_for("reelsmith.files().some(f => f.path === 'MYPALS')", 30)
    check(ctx.web_file("MYPALS") == open(mine, "rb").read(), "the uploaded file's bytes differ on drive C")
    b.wait_for("reelsmith.storage === 'saved'", 30)
    # A file dropped on the page goes onto drive C as well.
    b.evaluate("(() => { const t = new DataTransfer(); t.items.add(new File(['dropped bytes'], 'DROPPED')); "
               "document.getElementById('screen').dispatchEvent(new DragEvent('drop', "
               "{ dataTransfer: t, bubbles: true, cancelable: true })); })()")
    b.wait_for("reelsmith.files().some(f => f.path === 'DROPPED')", 30)
    check(ctx.web_file("DROPPED") == b"dropped bytes", "the dropped file's bytes differ on drive C")
    # R of the uploaded file, typed as a user types (the page's key events).
    b.evaluate("document.getElementById('screen').focus()")
    b.wait_for("reelsmith.trace().includes('\"ev\":\"key\"') || true")
    b.key("r", text="r")
    b.wait_for("reelsmith.trace().split('\\n').filter(l => l.includes('\"ev\":\"key\"')).length >= 1", 30)
    b.type_text("mypals")
    b.key("Enter", code="Enter", text="\r")
    b.key("ArrowDown", code="ArrowDown")
    b.key("Enter", code="Enter", text="\r")
    b.wait_for("reelsmith.trace().includes('\"op\":\"open\",\"name\":\"MYPALS\"')", 30)
    time.sleep(0.5)
    web_picture = b.png(b.evaluate("reelsmith.screenPNG()"))
    work_c = os.path.join(ctx.scratch, "native-c")
    os.makedirs(work_c)
    shutil.copy(mine, work_c)
    native = ctx.native(tinta(ctx), "rmypals<Enter><Down><Enter><shot 01.png>q", drive_c=work_c)
    same_picture(native["shots"]["01.png"], web_picture, "the uploaded library's second record, loaded")
    canvas_shows_screen(b, "TINTA with the uploaded library")


def case_download(ctx):
    b = ctx.open_browser()
    b.navigate(ctx.url("tinta"))
    b.wait_for("reelsmith.state === 'running' && reelsmith.files().some(f => f.path === 'BESTHUES')", 60)
    b.evaluate("(() => { const s = document.getElementById('drive-files'); s.focus(); s.value = 'BESTHUES'; })()")
    b.evaluate("document.getElementById('download').click()")
    target = os.path.join(b.downloads, "BESTHUES")
    deadline = time.monotonic() + 30
    while not os.path.exists(target) and time.monotonic() < deadline:
        time.sleep(0.1)
    check(os.path.exists(target), f"no download arrived: {os.listdir(b.downloads)}")
    time.sleep(0.3)
    check(open(target, "rb").read() == ctx.web_file("BESTHUES"), "the download's bytes differ from drive C's file")
    check(open(target, "rb").read() == open(os.path.join(ctx.site, "library", "BESTHUES"), "rb").read(),
          "the download's bytes differ from the sample library")


def case_long_key_script(ctx):
    # Key scripts as long as a browser takes in an address (2 MB), after
    # the #. One that ends well:
    keys = "<wait 0>" * 110000 + "q"
    web = ctx.web("tinta", keys, timeout=240)
    check(web["status"] == 0, f"TINTA ended with {web['status']} after a megabyte of script: {web['messages']}")
    # One that ends with a name no key has: a message, and nothing runs.
    web = ctx.web("tinta", "H" * 1000000 + "<nokey>")
    check(web["status"] == 2, f"a bad script's run ended with {web['status']}")
    check(any("nokey" in m for m in web["messages"]), f"no message names the bad key: {web['messages']}")
    check(web["trace"] == "", "a refused script still ran the program")


def case_hostile_uploads(ctx):
    b = ctx.open_browser()
    b.navigate(ctx.url("tinta"))
    b.wait_for("reelsmith.state === 'running' && reelsmith.storage === 'saved'", 60)
    before = b.evaluate("JSON.stringify(reelsmith.files())")
    # 100 MB from the file chooser: refused before it is read.
    huge = os.path.join(ctx.scratch, "HUGE.BIN")
    with open(huge, "wb") as f:
        f.truncate(100 * 1024 * 1024)
    document = b.call("DOM.getDocument")
    node = b.call("DOM.querySelector", {"nodeId": document["root"]["nodeId"], "selector": "#upload"})
    b.call("DOM.setFileInputFiles", {"nodeId": node["nodeId"], "files": [huge]})
    b.wait_for("reelsmith.messages.some(m => m.includes('HUGE.BIN') && m.includes('at most'))", 30)
    # Names a dropped file may have that no file on drive C can: each refused.
    for name in ["../escape", "a/b", "..", "sub\\\\name", "bad\\u0001name"]:
        b.evaluate(f"reelsmith.upload([new File(['x'], '{name}')])")
    b.wait_for("reelsmith.messages.filter(m => m.includes('was not put on drive C')).length >= 6", 30)
    check(b.evaluate("JSON.stringify(reelsmith.files())") == before, "a refused upload changed drive C")
    # A file of a name already there is not replaced.
    b.evaluate("reelsmith.upload([new File(['replaced'], 'besthues')])")
    b.wait_for("reelsmith.messages.some(m => m.includes('is there already'))", 30)
    check(ctx.web_file("BESTHUES") == open(os.path.join(ctx.site, "library", "BESTHUES"), "rb").read(),
          "an upload replaced BESTHUES")
    check(b.evaluate("reelsmith.state") == "running", "the program stopped over the uploads")


def case_storage_refused(ctx):
    # As in private browsing: the browser's storage cannot be opened.
    b = ctx.open_browser()
    b.call("Page.addScriptToEvaluateOnNewDocument", {"source":
           "Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException("
           "'The user denied permission to access the database.', 'SecurityError'); } });"})
    web = ctx.web("tinta", "wnotkept<Enter>gone<Enter>q")
    check(web["status"] == 0, f"TINTA ended with {web['status']} without storage")
    check(any("cannot be kept" in m for m in web["messages"]), f"no message says drive C is not kept: {web['messages']}")
    check(b.evaluate("reelsmith.storage") == "memory only", "the page claims drive C is stored")
    check("NOTKEPT" in [f["path"] for f in b.evaluate("reelsmith.files()")], "the file W wrote is not on drive C")


def case_storage_full(ctx):
    b = ctx.open_browser()
    # The origin's storage holds a little more than the sample library.
    b.navigate(ctx.server.url + "index.html?program=none")
    b.call("Storage.overrideQuotaForOrigin", {"origin": ctx.server.url.rstrip("/"), "quotaSize": 20000})
    b.navigate(ctx.url("tinta"))
    b.wait_for("reelsmith.state === 'running' && reelsmith.storage === 'saved'", 60)
    b.evaluate("reelsmith.upload([new File([new Uint8Array(600000)], 'FILLER')])")
    b.wait_for("reelsmith.storage === 'not saved'", 30)
    check(any("could not be saved" in m for m in b.evaluate("reelsmith.messages")), "no message says drive C was not saved")
    check(len(ctx.web_file("FILLER")) == 600000, "the file that could not be saved is gone from drive C")
    check(b.evaluate("reelsmith.state") == "running", "the program stopped when the storage was full")


def case_page_keys_sound_and_disk_button(ctx):
    # The page's own key events, the speaker heard through Web Audio from
    # the first key on, and the next-disk button standing for Ctrl+F4.
    b = ctx.open_browser()
    b.navigate(ctx.url("install", "1<Enter><Enter><Enter>y"))
    b.wait_for("reelsmith.trace().includes('\"ev\":\"key\",\"code\":121')", 120)
    b.evaluate("document.getElementById('screen').focus()")
    b.key("x", text="x")
    # Disk 1's files are copied; then the installer asks for disk 2 with a tone.
    b.wait_for("reelsmith.trace().split('\\n').filter(l => l.includes('\"ev\":\"tone\"')).length >= 7", 180)
    b.wait_for("reelsmith.soundSamples > 1000", 30)
    check(b.evaluate("document.getElementById('disks').textContent") == "A: DISK1, 1 of 2",
          f"the page names {b.evaluate('reelsmith.disks')} as the disks in the drives, not disk 1 in A")
    b.evaluate("document.getElementById('next-disk').click()")
    b.wait_for("reelsmith.trace().includes('\"ev\":\"disk\",\"drive\":\"A\",\"disk\":2')", 30)
    b.wait_for("document.getElementById('disks').textContent === 'A: DISK2, 2 of 2'", 10)
    b.key("x", text="x")
    b.wait_for("reelsmith.trace().includes('SHOT_026.SNP')", 180)
    b.key("x", text="x")
    b.wait_for("reelsmith.state === 'ended'", 120)
    check(b.evaluate("reelsmith.exitStatus") == 0, f"INSTALL ended with {b.evaluate('reelsmith.exitStatus')}")
    check("RV/SAMPLE/SHOT_026.SNP" in [f["path"] for f in b.evaluate("reelsmith.files()")],
          "disk 2's files are not on drive C")


def case_canvas_scaled_sharp(ctx):
    # Whole factors of the picture, aspect kept, in device pixels.
    b = ctx.open_browser()
    cases = [(1400, 1100, 1, 2), (1400, 1100, 2, 4), (700, 600, 1, 1), (3000, 2200, 1, 4)]
    for width, height, ratio, factor in cases:
        b.call("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                      "deviceScaleFactor": ratio, "mobile": False})
        b.navigate(ctx.url("tinta"))
        b.wait_for("reelsmith.state === 'running' && document.getElementById('screen').width === 640 && "
                   "document.getElementById('screen').height === 480", 60)
        b.evaluate("window.dispatchEvent(new Event('resize'))")
        shown = b.evaluate("(() => { const c = document.getElementById('screen'); "
                           "return [c.getBoundingClientRect().width, c.getBoundingClientRect().height]; })()")
        check(abs(shown[0] * ratio - 640 * factor) < 0.01 and abs(shown[1] * ratio - 480 * factor) < 0.01,
              f"in {width}x{height} at {ratio} device pixels a pixel, the canvas shows at {shown} CSS pixels, "
              f"not {factor} times 640x480")
    # Smaller than the picture: scaled down, aspect kept.
    b.call("Emulation.setDeviceMetricsOverride", {"width": 400, "height": 500, "deviceScaleFactor": 1,
                                                  "mobile": False})
    b.evaluate("window.dispatchEvent(new Event('resize'))")
    shown = b.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect(); "
                       "return [r.width, r.height]; })()")
    check(shown[0] <= 400 and abs(shown[0] / shown[1] - 640 / 480) < 0.01, f"a small page shows {shown}")


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "reelsmith.wasm")):
        print(f"SKIP: no web site in {args.site} (make web builds it; it needs emscripten)")
        return SKIP
    ctx = None
    try:
        ctx = Context(os.path.abspath(args.site), os.path.abspath(args.build))
        CASES[args.case](ctx)
    except browser.Skip as why:
        print(f"SKIP: {why}")
        return SKIP
    except (Failed, browser.Failure) as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        if ctx:
            ctx.close()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
