"""The program on the desktop: a playlist link given on the command line fills the first-run form, a
second start hands a stream address to the running window (which plays it at once) and ends, and
the window comes back at the size it was closed at. Screenshots: desktop-m3u-argument.png,
desktop-stream-handed-over.png. Called from e2e_run.scenario()."""

import json
import os
import re
import subprocess
import urllib.request

from e2e_shell import resize, shot


def first_live_stream(run):
    url = run.base + "/player_api.php?username=demo&password=demo&action=get_live_streams"
    with urllib.request.urlopen(url, timeout=10) as answer:
        streams = json.loads(answer.read())
    return streams[0]


def video_drawn(run):
    """Most of the screen shows the test picture's saturated colours (the page is black otherwise)."""
    pixels = run.grab()
    sampled = coloured = 0
    for at in range(0, len(pixels) - 3, 3 * 97):
        r, g, b = pixels[at], pixels[at + 1], pixels[at + 2]
        sampled += 1
        coloured += max(r, g, b) - min(r, g, b) > 100
    return coloured > sampled // 4


def window_size(run):
    out = subprocess.run(["xdotool", "getwindowgeometry", run.window], env=run.xenv(),
                         capture_output=True, text=True).stdout
    match = re.search(r"Geometry: (\d+)x(\d+)", out)
    return (int(match.group(1)), int(match.group(2))) if match else None


def desktop(run):
    from e2e_run import StepFailed, expect

    run.begin("--version and --help answer without a display")
    program = os.path.join(run.build, "src/app/ondril")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    version = subprocess.run([program, "--version"], env=env, capture_output=True, text=True, timeout=20)
    expect(version.returncode == 0 and version.stdout.startswith("Talvero Ondril "),
           f"--version answered {version.returncode}: {version.stdout!r} {version.stderr[-300:]!r}")
    helped = subprocess.run([program, "--help"], env=env, capture_output=True, text=True, timeout=20)
    expect(helped.returncode == 0 and "Usage:" in helped.stdout, "--help printed no usage")

    run.begin("a playlist link on the command line fills the first-run form as an M3U playlist")
    folders = run.folders("desktop")
    run.set_faults([])
    link = run.base + "/playlist.m3u"
    run.launch(folders, "desktop", args=[link])
    run.wait_log(r"desktop: opening .*playlist\.m3u as a playlist", what="the link was never opened")
    run.wait_page("firstRunForm")
    run.wait_item("m3uNote", "the link did not switch the form to an M3U playlist")
    server = run.item("serverField")
    expect(server.get("text") == link, f"the form does not hold the link: {server.get('text')!r}")
    shot(run, "desktop-m3u-argument")
    expect(run.phases() == ["NeedsProfile"], f"the link changed the session: {run.phases()}")

    run.begin("a second start hands a stream to the running window, which plays it unsaved")
    stream = first_live_stream(run)
    address = f"{run.base}/live/demo/demo/{stream['stream_id']}.ts"
    second = subprocess.run([program, address], env=run.app_env, capture_output=True, text=True, timeout=30)
    expect(second.returncode == 0, f"the second start ended with {second.returncode}: {second.stdout[-500:]}")
    run.wait_log(r"desktop: opening .* as a stream", what="the running window never took the stream")
    run.wait_for(lambda: any(r.get("path", "").endswith(f"/{stream['stream_id']}.ts") for r in run.requests()),
                 20, "the stream was never requested")
    run.wait_state(lambda s: s["pages"][-1:] == ["PlayerScreen"] and (s["player"] or {}).get("phase") == "Playing",
                   "the handed-over stream never played", 90)
    run.wait_for(lambda: video_drawn(run), 30, "the stream's picture never showed")
    shot(run, "desktop-stream-handed-over")

    run.begin("the window comes back at the size it was closed at")
    resize(run, 1000, 640)
    run.close_app()
    run.launch(folders, "desktop-again")
    size = window_size(run)
    expect(size == (1000, 640), f"the window came back at {size}")
    run.close_app()
