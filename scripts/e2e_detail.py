"""Films and series reached through Search, as a keyboard user does: Ctrl+F on the shell, a query
matching channels, films and series at once, a film played for a while and its page then offering
Resume from, and a series page with its season chips. Screenshots: search.png, movie-detail.png,
series-detail.png, series-detail-compact.png. Called from e2e_run.scenario()."""

import gzip
import json
import os
import subprocess
import time
import urllib.request

from e2e_dashboard import seek_past_first_minute
from e2e_live import wait_video
from e2e_shell import click, resize, shot

# Films long enough to be resumed: a point counts past the first minute and under 95 %.
FILM_SECONDS = 150


def detail(run):
    from e2e_run import StepFailed, expect

    run.begin("the panel again with films of two and a half minutes")
    restart_panel_with_long_films(run)
    folders = run.folders("xtream")
    run.set_faults([])
    run.launch(folders, "detail")
    run.wait_log(r"session: phase Ready", what="the session never became ready")
    resize(run, 1400, 900)

    run.begin("search: Ctrl+F, a query matching channels, films and series")
    word = word_in_all_kinds(run)
    expect(word is not None, "no word of the demo panel's names is in a channel, a film and a series")
    run.keys("ctrl+f")
    time.sleep(0.5)
    run.xdotool("type", "--delay", "40", word)
    run.wait_for(lambda: listing_requests(run) >= 3, 30, "the search loaded no listings")
    time.sleep(1.0)
    run.settle()
    counts = api_search(run, word)
    expect(all(counts), f"the query {word!r} does not match all three kinds: {counts}")
    # Down into the results and on to the last series: the list scrolls so that the end of the
    # channels, the films and the series show together.
    run.keys(*(["Down"] * (1 + sum(counts) + 2)))
    time.sleep(0.5)
    run.settle()
    shot(run, "search")
    click(run, 400, 32)

    run.begin("a film from the search: its page, played a while, then Resume from")
    film = api(run, "get_vod_streams")[0]
    typed = retype(run, film["name"])
    # Down from the box reaches the first section's header, then its first row.
    expect_only_films(run, typed)
    run.keys("Down", "Down", "Return")
    run.wait_for(lambda: any(r.get("action") == "get_vod_info" for r in run.requests()), 10,
                 "opening the film fetched no details")
    time.sleep(1.0)
    run.settle()
    before = len(run.requests())
    # The play button has the keyboard when the page opens.
    run.keys("space")
    run.wait_for(lambda: any(r.get("path", "").startswith("/movie/") for r in run.requests()[before:]), 20,
                 "Play opened no film stream")
    # The panel makes the long film on its first request.
    wait_video(run, "the film", timeout=40)
    key = "movie:" + str(film["stream_id"])
    # Half way: past the first minute, well before the end (arrow keys sent in a burst get lost on
    # a busy machine).
    seek_past_first_minute(run, 0.5, lambda: (resume_point(folders, key) or {}).get("position_ms", 0))
    run.keys("Escape")
    # The point saved on leaving is written a moment after the page shows again.
    run.wait_for(lambda: (resume_point(folders, key) or {}).get("position_ms", 0) > 60000, 10,
                 "leaving the film kept no resume point past the first minute")
    time.sleep(1.0)
    run.settle()
    shot(run, "movie-detail")

    run.begin("a series with several seasons: its page with season chips")
    run.keys("Escape")
    run.settle()
    # Back on the search page the keyboard is on the results; the box is at the top.
    click(run, 400, 32)
    series = series_with_seasons(run)
    expect(series is not None, "the demo panel lists no series with two seasons or more")
    typed = retype(run, series["name"])
    rows = api_search(run, typed)
    # The series section comes after the channel and film sections that match too.
    downs = 1 + (rows[0] + 1 if rows[0] else 0) + (rows[1] + 1 if rows[1] else 0) + 1
    run.keys(*(["Down"] * downs), "Return")
    run.wait_for(lambda: any(r.get("action") == "get_series_info" for r in run.requests()), 10,
                 "opening the series fetched no details")
    time.sleep(1.5)
    run.settle()
    shot(run, "series-detail")
    resize(run, 600, 800)
    time.sleep(0.5)
    shot(run, "series-detail-compact")
    run.close_app()


def restart_panel_with_long_films(run):
    """Starts the panel again on the same port with longer films; the saved playlist keeps working."""
    from e2e_run import StepFailed

    port = run.base.rsplit(":", 1)[1].split("/")[0]
    path = os.path.join(run.work, "scenario.json")
    with open(path) as f:
        scenario = json.load(f)
    scenario["media"] = dict(scenario.get("media", {}), film_s=FILM_SECONDS)
    long_path = os.path.join(run.work, "scenario-long-films.json")
    with open(long_path, "w") as f:
        json.dump(scenario, f)
    run.stop(run.panel)
    ready = open(os.path.join(run.work, "panel-long.ready"), "w+")
    run.panel = run.spawn([os.path.join(run.build, "tools/fake-panel/fake-panel"), "--port", port,
                           "--scenario", long_path], stdout=ready, stderr=subprocess.DEVNULL)
    deadline = time.time() + 20
    while time.time() < deadline:
        ready.seek(0)
        if ready.readline().endswith("\n"):
            return
        if run.panel.poll() is not None:
            break
        time.sleep(0.05)
    raise StepFailed("the fake panel did not start again")


def api(run, action, **params):
    query = "&".join(f"{k}={v}" for k, v in params.items())
    url = f"{run.base}/player_api.php?username=demo&password=demo&action={action}" + ("&" + query if query else "")
    with urllib.request.urlopen(url, timeout=10) as answer:
        return json.loads(answer.read())


def names(run):
    return ([c["name"] for c in api(run, "get_live_streams")], [f["name"] for f in api(run, "get_vod_streams")],
            [s["name"] for s in api(run, "get_series")])


def api_search(run, text):
    """How many channels, films and series the page lists for the text (at most 40 each)."""
    query = text.strip().lower()
    return [min(40, sum(1 for n in kind if query in n.lower())) for kind in names(run)]


def word_in_all_kinds(run):
    """A piece of a film's name that a channel and a series name hold too, with the fewest matches in
    all, so that the three sections fit on one screen."""
    channels, films, series = names(run)
    pieces = set()
    for name in films:
        for word in name.lower().replace("-", " ").replace("|", " ").split():
            if word.isalpha():
                for size in range(3, len(word) + 1):
                    pieces.update(word[i:i + size] for i in range(len(word) - size + 1))
    best = None
    for piece in sorted(pieces):
        counts = [sum(1 for n in kind if piece in n.lower()) for kind in (channels, films, series)]
        if min(counts) >= 1 and (best is None or (sum(counts), -len(piece)) < best[0]):
            best = ((sum(counts), -len(piece)), piece)
    return best[1] if best else None


def series_with_seasons(run):
    for series in api(run, "get_series")[:40]:
        info = api(run, "get_series_info", series_id=series["series_id"])
        if isinstance(info, dict) and len(info.get("seasons") or []) >= 2:
            return series
    return None


def expect_only_films(run, name):
    from e2e_run import expect
    counts = api_search(run, name)
    expect(counts[0] == 0 and counts[1] >= 1, f"the film's name also matches channels: {counts}")


def retype(run, text):
    """Empties the search box and types the text (its ASCII letters: xdotool drops some others), then
    waits out the pause. Returns what was typed."""
    typed = text.encode("ascii", "ignore").decode().strip()
    run.keys("ctrl+a", "BackSpace")
    run.xdotool("type", "--delay", "30", typed)
    time.sleep(0.8)
    run.settle()
    return typed


def listing_requests(run):
    return sum(1 for r in run.requests() if r.get("action") in ("get_live_streams", "get_vod_streams", "get_series"))


def resume_point(folders, key):
    """The resume point stored under the key in any viewer's data, or None."""
    for root, _, files in os.walk(folders["XDG_DATA_HOME"]):
        for name in files:
            if "userdata" not in name:
                continue
            try:
                with open(os.path.join(root, name), "rb") as f:
                    raw = f.read()
                data = json.loads(gzip.decompress(raw) if raw[:2] == b"\x1f\x8b" else raw)
            except (OSError, ValueError):
                continue
            for point in (data.get("resume") or []) if isinstance(data, dict) else []:
                if isinstance(point, dict) and point.get("id") == key:
                    return point
    return None
