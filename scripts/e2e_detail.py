"""Films and series reached through Search, as a keyboard user does: Ctrl+F on the shell, a query
matching channels, films and series at once, a film played for a while and its page then offering
Resume from, and a series page with its season chips. Screenshots: search.png, movie-detail.png,
series-detail.png, series-detail-compact.png. Called from e2e_run.scenario()."""

import gzip
import json
import os
import subprocess
import urllib.request

from e2e_dashboard import past_first_minute, seek_past_first_minute, wait_pictures, wait_playing
from e2e_settings import list_count, texts
from e2e_shell import shot

# Films long enough to be resumed: a point counts past the first minute and under 95 %.
FILM_SECONDS = 150


def detail(run):
    from e2e_run import expect, expect_focus

    run.begin("the panel again with films of two and a half minutes")
    restart_panel_with_long_films(run)
    folders = run.folders("xtream")
    run.set_faults([])
    run.launch(folders, "detail")
    run.wait_state(lambda s: s["session"] == "Ready", "the session never became ready", 60)
    run.resize(1400, 900)
    # The shell takes Ctrl+F once it shows its sections.
    run.wait_item("searchLauncher", "Home never showed its search launcher")

    run.begin("search: Ctrl+F, a query matching channels, films and series")
    word = word_in_all_kinds(run)
    expect(word is not None, "no word of the demo panel's names is in a channel, a film and a series")
    run.keys("ctrl+f")
    run.wait_page("SearchScreen")
    expect_focus(run, "searchField", "the search page as it opens")
    run.type_text(word)
    run.wait_for(lambda: listing_requests(run) >= 3, 30, "the search loaded no listings")
    counts = api_search(run, word)
    expect(all(counts), f"the query {word!r} does not match all three kinds: {counts}")
    wait_results(run, word, counts)
    expect_section(run, 0, counts[0])
    # Down into the results and on to the last series: the list scrolls so that the end of the
    # channels, the films and the series show together.
    run.keys(*(["Down"] * (1 + sum(counts) + 2)))
    last = f"searchMatch_2_{counts[2] - 1}"
    expect_focus(run, last, "Down to the end of the results")
    expect_section(run, 1, counts[1])
    expect_section(run, 2, counts[2])
    run.wait_item(last)
    wait_pictures(run)
    shot(run, "search")
    run.tap("searchField")
    expect_focus(run, "searchField", "a tap on the search box")

    run.begin("a film from the search: its page, played a while, then Resume from")
    film = api(run, "get_vod_streams")[0]
    typed = retype(run, film["name"])
    # Down from the box reaches the first section's header, then its first row.
    expect_only_films(run, typed)
    run.keys("Down", "Down")
    expect_focus(run, "searchMatch_1_0", "Down twice from the box")
    run.keys("Return")
    run.wait_page("MovieDetailScreen")
    run.wait_for(lambda: any(r.get("action") == "get_vod_info" for r in run.requests()), 10,
                 "opening the film fetched no details")
    wait_details(run, film["name"])
    # The play button has the keyboard when the page opens.
    expect_focus(run, "playButton", "the film's page as it opens")
    before = len(run.requests())
    run.keys("space")
    run.wait_page("PlayerScreen")
    run.wait_for(lambda: any(r.get("path", "").startswith("/movie/") for r in run.requests()[before:]), 20,
                 "Play opened no film stream")
    # The panel makes the long film on its first request; on a loaded machine the player may stall
    # and reconnect meanwhile.
    playing = wait_playing(run, "the film", timeout=90)
    expect(abs(playing["duration"] - FILM_SECONDS * 1000) <= 2000,
           f"the film lasts {playing['duration']} ms, the panel makes {FILM_SECONDS} s")
    key = "movie:" + str(film["stream_id"])
    # Half way: past the first minute, well before the end.
    seek_past_first_minute(run, 0.5)
    run.keys("Escape")
    run.wait_page("MovieDetailScreen")
    # The point saved on leaving is written a moment after the page shows again.
    point = run.wait_for(lambda: past_first_minute(resume_point(folders, key)), 10,
                         "leaving the film kept no resume point past the first minute")
    # The page offers to go on from there, to the second.
    wanted = texts("en")["vod.resumeFrom"].replace("{time}", stamp(point["position_ms"]))
    run.wait_state(lambda s: run.item("resumeButton").get("text") == wanted,
                   f"the film's page does not offer {wanted!r}")
    run.wait_item("startOverButton", "the film's page offers no Start over beside Resume")
    run.wait_item("posterProgress", "the film's poster shows no progress")
    wait_pictures(run)
    shot(run, "movie-detail")

    run.begin("a series with several seasons: its page with season chips")
    run.keys("Escape")
    run.wait_page("SearchScreen")
    # Back on the search page the keyboard is on the results; the box is at the top.
    run.tap("searchField")
    expect_focus(run, "searchField", "a tap on the search box")
    series = series_with_seasons(run)
    expect(series is not None, "the demo panel lists no series with two seasons or more")
    typed = retype(run, series["name"])
    rows = api_search(run, typed)
    # The series section comes after the channel and film sections that match too.
    downs = 1 + (rows[0] + 1 if rows[0] else 0) + (rows[1] + 1 if rows[1] else 0) + 1
    run.keys(*(["Down"] * downs))
    expect_focus(run, "searchMatch_2_0", "Down to the first series")
    run.keys("Return")
    run.wait_page("SeriesDetailScreen")
    run.wait_for(lambda: any(r.get("action") == "get_series_info" for r in run.requests()), 10,
                 "opening the series fetched no details")
    wait_details(run, series["name"])
    seasons = list_count(run.wait_state(lambda s: (list_count(s, "seasonChips") or 0) >= 2,
                                        "the series' page shows fewer than two season chips"), "seasonChips")
    run.wait_item("episode_0", "the series' page lists no episodes")
    wait_pictures(run)
    shot(run, "series-detail")
    expect(run.item("detailPoster")["width"] == 200, "the wide series page does not show the large poster")
    run.resize(600, 800)
    # A narrow window stacks a smaller poster over the facts.
    poster, title = run.item("detailPoster"), run.item("detailTitle")
    expect(poster["width"] == 140 and title["y"] >= poster["y"] + poster["height"],
           f"the narrow series page does not stack the small poster over the title: {poster} {title}")
    expect(list_count(run.state(), "seasonChips") == seasons, "the narrow series page lost season chips")
    wait_pictures(run)
    shot(run, "series-detail-compact")
    run.close_app()


def wait_results(run, text, counts):
    """Waits until the results list one header and the matches for each kind that has some."""
    entries = sum(counts) + sum(1 for c in counts if c)
    run.wait_state(lambda s: run.item("searchField").get("text") == text and list_count(s, "searchResults") == entries,
                   f"the search for {text!r} never listed {entries} entries for the matches {counts}")


def expect_section(run, kind, count):
    """The section's header is in view and counts the panel's matches."""
    from e2e_run import expect

    shown = run.item(f"searchSection_{kind}").get("text", "")
    expect(shown.endswith(f" · {count}"), f"the header of section {kind} reads {shown!r}, the panel has {count} matches")


def wait_details(run, title):
    """Waits until a film's or series' page has its details: the title, and no more loading bar."""
    def loaded(_):
        shown = run.item("detailTitle").get("text")
        busy = run.item("detailLoading")
        return shown == title and not (busy.get("found") and busy.get("visible"))

    run.wait_state(loaded, f"the page never showed the details of {title!r}")


def stamp(ms):
    """As the detail page writes a position: minutes and seconds, hours only when there are some."""
    total = ms // 1000
    hours, minutes, seconds = total // 3600, total // 60 % 60, total % 60
    return f"{hours}:{minutes:02d}:{seconds:02d}" if hours else f"{minutes:02d}:{seconds:02d}"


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

    def started():
        if run.panel.poll() is not None:
            raise StepFailed("the fake panel did not start again")
        ready.seek(0)
        return ready.readline().endswith("\n")

    run.wait_for(started, 20, "the fake panel did not start again")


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
    waits until the results are the text's. Returns what was typed."""
    typed = text.encode("ascii", "ignore").decode().strip()
    run.keys("ctrl+a", "BackSpace")
    run.type_text(typed)
    wait_results(run, typed, api_search(run, typed))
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
