#!/usr/bin/env python3
"""The web page's speed and size beside the native window's, in headless
Chromium on this machine:

- page load to the first picture (a fresh browser, then the page loaded
  again with its files in the browser's cache);
- key to picture: from TINTA's Up key event on the page to the changed
  picture drawn on the canvas, and to the next frame on the screen; the
  native window's BM_KeyToPresentedPicture beside it;
- idle: the processor the page uses while TINTA waits for a key, its main
  thread's busy time and the CPU time of all its renderer processes;
  the native window's BM_WindowIdleWhilePolling beside it;
- the PC at its DOS prompt: load to the first picture, key to picture for
  a typed character's echo, and idle at the prompt, while the cursor
  blinks and once it has stopped;
- size: the module, its JavaScript and the page, plain and gzip-compressed.

    web_bench.py --site BUILD/web --build BUILD [--keys N] [--idle-seconds S]
"""
import argparse
import gzip
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(profile):
    """The CPU time of the renderer processes and of all processes of the
    browser with `profile`."""
    renderers = total = 0.0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            cmdline = open(f"/proc/{pid}/cmdline", "rb").read()
            stat = open(f"/proc/{pid}/stat").read()
        except OSError:
            continue
        if f"--user-data-dir={profile}".encode() not in cmdline:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        seconds = (int(fields[11]) + int(fields[12])) / TICKS
        total += seconds
        if b"--type=renderer" in cmdline:
            renderers += seconds
    return renderers, total


def page_metrics(b):
    return {m["name"]: m["value"] for m in b.call("Performance.getMetrics")["metrics"]}


def idle(b, seconds, when, what="TINTA"):
    before_metrics, before_cpu = page_metrics(b), cpu_seconds(b.profile)
    time.sleep(seconds)
    after_metrics, after_cpu = page_metrics(b), cpu_seconds(b.profile)
    busy = (after_metrics["TaskDuration"] - before_metrics["TaskDuration"]) / seconds
    script = (after_metrics["ScriptDuration"] - before_metrics["ScriptDuration"]) / seconds
    renderers = (after_cpu[0] - before_cpu[0]) / seconds
    browser_total = (after_cpu[1] - before_cpu[1]) / seconds
    print(f"\nidle, {what} waiting for a key for {seconds:.0f} s {when}:\n"
          f"   the page's scripts and module {script * 100:.2f} % of the main thread, all its tasks "
          f"{busy * 100:.2f} %;\n   the renderer processes {renderers * 100:.2f} % of a core, the whole browser "
          f"{browser_total * 100:.2f} %   (target: < 1 %)")


def native_benchmarks(build):
    program = os.path.join(build, "benchmarks")
    if not os.path.exists(program):
        return "(no native benchmarks built)"
    done = subprocess.run([program, "--benchmark_filter=BM_KeyToPresentedPicture|BM_WindowIdleWhilePolling"],
                          capture_output=True, text=True, timeout=300)
    return "\n".join(line for line in done.stdout.splitlines() if line.startswith("BM_") or "counter" in line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default="build/web")
    parser.add_argument("--build", default="build")
    parser.add_argument("--keys", type=int, default=40)
    parser.add_argument("--idle-seconds", type=float, default=10)
    args = parser.parse_args()
    site = os.path.abspath(args.site)
    if not os.path.isfile(os.path.join(site, "reelsmith.wasm")):
        sys.exit(f"web_bench: no site in {site} (make web builds it)")

    print("size (bytes)             plain      gzip -9")
    total_plain = total_gzip = 0
    for name in ["reelsmith.wasm", "reelsmith.js", "page.js", "index.html"]:
        data = open(os.path.join(site, name), "rb").read()
        packed = len(gzip.compress(data, 9))
        total_plain += len(data)
        total_gzip += packed
        print(f"  {name:<20} {len(data):>9}  {packed:>9}")
    print(f"  {'together':<20} {total_plain:>9}  {total_gzip:>9}   (targets: 3 MB, 1 MB compressed)")

    server = browser.SiteServer(site)
    b = browser.Browser()
    try:
        url = server.url + "?program=tinta"
        loads = []
        for n in range(5):
            b.navigate(url + f"&load={n}")
            loads.append(b.wait_for("reelsmith.firstPictureMs", 30))
        print(f"\nload to first picture: {loads[0]:.0f} ms in a fresh browser, then "
              f"{statistics.median(loads[1:]):.0f} ms (median of {len(loads) - 1}, files cached)   (target: 1500 ms)")

        # TINTA waiting for keys after its banner.
        b.wait_for("reelsmith.trace().includes('\"reg\":15')", 30)
        time.sleep(0.5)
        b.call("Performance.enable")
        idle(b, args.idle_seconds, "before any key (no sound output yet)")

        b.evaluate("document.getElementById('screen').focus(); reelsmith.keyTimes.length = 0")
        for _ in range(args.keys):
            b.key("ArrowUp", code="ArrowUp")
            time.sleep(0.12)
        time.sleep(0.3)
        times = b.evaluate("reelsmith.keyTimes")
        pictures = [t["picture"] for t in times]
        frames = [t["frame"] for t in times if t["frame"] is not None]
        print(f"\nkey to picture, {len(pictures)} Up keys in TINTA: drawn on the canvas after "
              f"{statistics.median(pictures):.1f} ms (median; most {max(pictures):.1f}), on the screen at the next "
              f"frame after {statistics.median(frames):.1f} ms (median; most {max(frames):.1f})")
        print("   (target: at most one frame, 16.7 ms, more than the native window's)")
        idle(b, args.idle_seconds, "after the keys (the sound output started; it rests once silent)")

        # The prompt: a letter typed and rubbed out again, so that the line
        # never fills.
        b.navigate(server.url + "?program=pc")
        first = b.wait_for("reelsmith.firstPictureMs", 30)
        print(f"\nthe PC at its prompt: load to first picture {first:.0f} ms (files cached)")
        time.sleep(0.5)
        b.evaluate("document.getElementById('screen').focus(); reelsmith.keyTimes.length = 0")
        for n in range(args.keys):
            if n % 2 == 0:
                b.key("a", text="a")
            else:
                b.key("Backspace", code="Backspace")
            time.sleep(0.12)
        time.sleep(0.3)
        times = b.evaluate("reelsmith.keyTimes")
        pictures = [t["picture"] for t in times]
        frames = [t["frame"] for t in times if t["frame"] is not None]
        print(f"key to picture, {len(pictures)} keys at the prompt (a letter, Backspace): drawn after "
              f"{statistics.median(pictures):.1f} ms (median; most {max(pictures):.1f}), on the screen after "
              f"{statistics.median(frames):.1f} ms (median; most {max(frames):.1f})")
        # The cursor blinks for ten seconds after the screen last changed,
        # then stays on.
        typed_at = time.monotonic()
        idle(b, 8, "at the prompt while its cursor blinks", "the PC")
        time.sleep(max(0.0, typed_at + 10.5 - time.monotonic()))
        idle(b, args.idle_seconds, "at the prompt once its cursor has stopped blinking", "the PC")
    finally:
        b.close()
        server.close()

    print("\nthe native window (build/benchmarks):")
    print(native_benchmarks(os.path.abspath(args.build)))


if __name__ == "__main__":
    main()
