#!/usr/bin/env python3
"""Playback soak: the real application plays a live channel from the fake panel for a long time
(10 minutes by default) while the panel drops the stream every 30 s. Reports the reconnects, the
drops the player did not recover from, resident memory after warm-up and at the end, and how late
the GUI thread ran a 50 ms timer (the application logs that when ONDRIL_UI_LAG_LOG is set).
Called by scripts/soak; reuses the e2e run's Xvfb, panel and window helpers."""

import argparse
import os
import re
import signal
import sys
import time

import e2e_run
from e2e_live import wait_video
from e2e_shell import click, resize, shot

DROP_EVERY_S = 30
WARM_UP_S = 60
TARGET_GROWTH_MB = 10
TARGET_LATENESS_MS = 100


class SoakRun(e2e_run.Run):
    """The e2e run, but a sanitizer build of the application keeps no freed memory aside (its
    quarantine would read as growth) and records no allocation stacks."""

    def spawn(self, args, **kw):
        env = kw.get("env")
        if env is not None and args[0].endswith("/ondril"):
            env["ASAN_OPTIONS"] = "detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0:malloc_context_size=0"
            # SOAK_HEAPTRACK=FILE records every allocation with heaptrack, to find what grows.
            if os.environ.get("SOAK_HEAPTRACK"):
                args = ["heaptrack", "-o", os.environ["SOAK_HEAPTRACK"], *args]
                # The huge-page heap comes from the start itself, not from a restart heaptrack
                # would lose the program at.
                env.setdefault("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1")
        return super().spawn(args, **kw)


def app_pid(run):
    """The application's process: the one started, or under heaptrack the ondril process below it."""
    if not os.environ.get("SOAK_HEAPTRACK"):
        return run.app.pid
    parents = {run.app.pid}
    for _ in range(4):
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{entry}/comm") as f:
                    comm = f.read().strip()
            except OSError:
                continue
            if int(fields[1]) in parents:
                if comm == "ondril":
                    return int(entry)
                parents.add(int(entry))
    return run.app.pid


def rss_kb(pid):
    """Resident memory in kB: the whole, and its anonymous and file-backed parts."""
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            name, _, value = line.partition(":")
            if name in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
                fields[name] = int(value.split()[0])
    return fields


def rss_by_mapping(pid):
    """Resident kB per mapped file, the heap, and anonymous mappings, from /proc/PID/smaps."""
    totals = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if parts and "-" in parts[0] and ":" not in parts[0]:
                name = parts[5] if len(parts) > 5 else "[anonymous]"
            elif parts and parts[0] == "Rss:":
                totals[name] = totals.get(name, 0) + int(parts[1])
    return totals


def live_streams(run):
    return [r for r in run.requests() if r.get("path", "").startswith("/live/")]


def soak(run, seconds):
    run.begin("first start: add the demo panel")
    run.set_faults([])
    folders = run.folders("soak")
    os.environ["ONDRIL_UI_LAG_LOG"] = "1"
    run.launch(folders, "soak")
    run.wait_log(r"session: phase NeedsProfile", what="the first-run form never came")
    port = run.base.rsplit(":", 1)[1]
    run.paste(f"http://127.0.0.1:{port}/player_api.php?username=demo&password=demo")
    run.keys("Return")
    run.wait_log(r"session: phase Ready", timeout=60, what="the session never became ready")

    run.begin(f"Live TV: play the first channel while the panel drops it every {DROP_EVERY_S} s")
    resize(run, 900, 700)
    click(run, 44, 84 + 1 * 72 + 32)
    resize(run, 1400, 900)
    time.sleep(2.0)
    run.settle()
    run.set_faults([{"path": "/live/*", "drop_after_s": DROP_EVERY_S, "name": "soak drop"}])
    row_y = 64 + 44 + 8 + 8 + 36
    click(run, 272 + 1 + 8 + 300, row_y)
    run.wait_for(lambda: live_streams(run), 20, "playing the channel opened no stream")
    wait_video(run, "the live stream")
    shot(run, "soak-start")

    pid = app_pid(run)
    started = time.time()
    samples = []
    warm_maps = None
    run.begin(f"soak: {seconds} s of playback")
    while time.time() - started < seconds:
        if run.app.poll() is not None:
            raise e2e_run.StepFailed(f"the application exited with code {run.app.returncode}")
        samples.append((time.time() - started, rss_kb(pid)))
        if warm_maps is None and samples[-1][0] >= WARM_UP_S:
            warm_maps = rss_by_mapping(pid)
        time.sleep(2.0)
    samples.append((time.time() - started, rss_kb(pid)))
    end_maps = rss_by_mapping(pid)
    wait_video(run, "the live stream at the end")
    shot(run, "soak-end")

    streams = live_streams(run)
    log = run.log_text()
    run.set_faults([])
    run.close_app()

    reconnects = len(re.findall(r"player: reconnecting ", log))
    stalls = len(re.findall(r"player: no progress for ", log))
    open_errors = len(re.findall(r"\] player\.open", log))
    # A drop the player got over is followed by the next request for the stream within a few seconds;
    # a longer silence means it gave up and showed a failure.
    gaps = [(b["start_ms"] - a["end_ms"]) / 1000 for a, b in zip(streams, streams[1:]) if a.get("end_ms")]
    unrecovered = sum(1 for gap in gaps if gap > 20)
    dropped = sum(1 for s in streams if s.get("outcome") == "dropped")
    lateness = [(int(w), float(m)) for w, m in
                re.findall(r"ui: timer lateness worst (\d+) ms, mean ([\d.]+) ms", log)]
    # Reports come every 10 s; those of the first minute cover start-up, sign-in and the listings.
    steady = lateness[WARM_UP_S // 10:] or lateness
    warm_fields = next((kb for t, kb in samples if t >= WARM_UP_S), samples[0][1])
    warm, end = warm_fields["VmRSS"], samples[-1][1]["VmRSS"]
    growth_mb = (end - warm) / 1024
    anon_growth_mb = (samples[-1][1].get("RssAnon", 0) - warm_fields.get("RssAnon", 0)) / 1024
    peak_mb = max(kb["VmRSS"] for _, kb in samples) / 1024

    print()
    print(f"soak: {seconds} s of live playback, the stream dropped by the panel every {DROP_EVERY_S} s")
    print(f"soak: stream requests {len(streams)}, dropped by the panel {dropped}, reconnects logged {reconnects}, "
          f"stalls {stalls}, open errors {open_errors}, drops not recovered (failures shown) {unrecovered}")
    print(f"soak: longest gap between a drop and the next request {max(gaps, default=0):.1f} s")
    # The first sample of every minute: a leak climbs steadily, a cache filling up levels off.
    by_minute = []
    for t, kb in samples:
        if int(t // 60) >= len(by_minute):
            by_minute.append(kb)
    for field, what in (("VmRSS", "resident memory"), ("RssAnon", "  of it anonymous"),
                        ("RssFile", "  of it mapped files")):
        print(f"soak: {what} at each minute (MB): " + " ".join(f"{kb.get(field, 0) / 1024:.1f}" for kb in by_minute))
    # Where it grew after warm-up: mapped libraries page their code in as new paths first run; the
    # heap and anonymous mappings are what a leak would fill.
    if warm_maps:
        grown = sorted(((end_maps.get(n, 0) - warm_maps.get(n, 0), n) for n in set(end_maps) | set(warm_maps)),
                       reverse=True)
        print("soak: grew most after warm-up (kB): " +
              ", ".join(f"{os.path.basename(n) or n} {kb:+d}" for kb, n in grown[:6] if kb > 0))
    print(f"soak: resident memory after {WARM_UP_S} s warm-up {warm / 1024:.1f} MB, at the end {end / 1024:.1f} MB, "
          f"growth {growth_mb:+.1f} MB (target under {TARGET_GROWTH_MB} MB; anonymous {anon_growth_mb:+.1f} MB), peak {peak_mb:.1f} MB")
    if steady:
        print(f"soak: GUI timer lateness after warm-up: worst {max(w for w, _ in steady)} ms "
              f"(target under {TARGET_LATENESS_MS} ms), mean of means {sum(m for _, m in steady) / len(steady):.1f} ms, "
              f"{len(steady)} reports; start-up worst {max(w for w, _ in lateness[:WARM_UP_S // 10] or [(0, 0)])} ms")
    else:
        print("soak: no GUI lateness reports in the log")
    # The panel dropped the stream regularly (a reconnect takes a few seconds, so not quite every
    # 30 s of the run) and every drop was followed by a new request.
    ok = (unrecovered == 0 and growth_mb < TARGET_GROWTH_MB and steady and
          max(w for w, _ in steady) < TARGET_LATENESS_MS and dropped >= seconds // (2 * DROP_EVERY_S)
          and len(streams) > dropped)
    print(f"soak: {'within targets' if ok else 'OUT OF TARGET'}")
    return ok


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--seconds", type=int, default=600)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    run = SoakRun(os.path.abspath(args.build), os.path.abspath(args.shots), args.keep)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        run.start_xvfb()
        run.start_panel()
        return 0 if soak(run, args.seconds) else 1
    except e2e_run.StepFailed as failure:
        print(f"soak: FAILED at step '{run.step}': {failure}", file=sys.stderr)
        if run.app_log and os.path.exists(run.app_log):
            print("\n".join(run.log_text().splitlines()[-30:]), file=sys.stderr)
        return 1
    finally:
        run.cleanup()
        if args.keep:
            print(f"soak: logs and store folders kept in {run.work}")


if __name__ == "__main__":
    sys.exit(main())
