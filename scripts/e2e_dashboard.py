"""The Home dashboard as a returning viewer meets it on the demo panel: a channel and a film marked as
favourites, the film watched partway, then the hero and the rows; Resume from the hero plays from the
stored point; German and then Arabic chosen in Settings, and the page again in each (Arabic
mirrored). Screenshots: home-dashboard.png,
home-dashboard-compact.png, home-dashboard-resumed.png, home-dashboard-de.png, home-dashboard-ar.png. Called from
e2e_run.scenario()."""

import gzip
import json
import os
import re
import urllib.request

from e2e_settings import HOME, SETTINGS, choose_interface_language, open_section, texts
from e2e_shell import shot

WIDTH, HEIGHT = 1400, 900


def dashboard(run):
    from e2e_run import expect, saved_profiles, store_files

    run.begin("Home: a channel and a film marked as favourites")
    folders = run.folders("xtream")
    run.set_faults([])
    profile = saved_profiles(folders)[0]
    store = os.path.dirname(next(p for p in store_files(folders) if os.path.basename(p).startswith("profiles.")))
    film = listed(run, "get_vod_streams")[0]
    channel = listed(run, "get_live_streams")[0]
    data_path = os.path.join(store, f"p_{profile['id']}_userdata.json")
    film_id = str(film["stream_id"])
    mark_favourites(data_path, film, channel)

    run.launch(folders, "dashboard")
    run.wait_state(lambda s: s["session"] == "Ready", "the dashboard's session never became ready", 60)
    run.resize(WIDTH, HEIGHT)
    run.wait_item("row_favouriteMovies", "the favourite film's row never showed on Home")
    expect(run.item("row_favouriteChannels").get("found"), "the favourite channel's row is not on Home")
    expect(not run.item("dashboardHero").get("found"), "Home shows a hero before anything was played")

    run.begin("the favourite film, never played, is fetched and played; watched partway by seeking")
    before = len(run.requests())
    tap_card(run, film["name"])
    run.wait_page("PlayerScreen")
    run.wait_for(lambda: any(r.get("action") == "get_vod_info" for r in run.requests()[before:]), 10,
                 "opening the favourite film fetched no details")
    run.wait_for(lambda: movie_streams(run, before), 15, "the favourite film opened no stream")
    # The panel makes the film on its first request: wait for it to play before seeking.
    wait_playing(run, "the favourite film", timeout=90)
    # Past the first minute, so the point is worth resuming.
    seek_past_first_minute(run, 0.7)
    run.keys("Escape")
    run.wait_page("HomeScreen")
    # Points saved while playing come first; the one saved on leaving is written a moment later.
    point = run.wait_for(lambda: past_first_minute(resume_point(data_path, film_id)), 10,
                         "leaving the film saved no resume point past the first minute")
    expect(point["position_ms"] < 0.95 * point["duration_ms"],
           f"the film was left at {point['position_ms']} ms of {point['duration_ms']}: not worth resuming")

    run.begin("the dashboard: hero, Continue watching and the favourite rows")
    run.wait_state(lambda s: run.item("heroTitle").get("text") == film["name"],
                   "Home shows no hero for the film left partway")
    for row in ("row_continueWatching", "row_favouriteChannels", "row_favouriteMovies"):
        expect(run.item(row).get("found"), f"Home lost its row {row}")
    run.wait_item("heroResume")
    wait_pictures(run)
    shot(run, "home-dashboard")
    # A narrow window: the bottom bar, and the viewer's button in the page's title bar.
    run.resize(600, 800)
    expect(run.item("bottomBar").get("visible") and run.item("viewerButton").get("visible"),
           "a narrow Home shows no bottom bar or no viewer button in its title bar")
    wait_pictures(run)
    shot(run, "home-dashboard-compact")
    run.resize(WIDTH, HEIGHT)

    run.begin("Resume from the hero plays from the stored point")
    before = len(run.requests())
    logged = len(run.log_text())
    run.tap("heroResume")
    run.wait_page("PlayerScreen")
    # The favourite's snapshot came without a stream, so the film is fetched again and the player
    # applies the stored point itself.
    resumed = run.wait_for(lambda: re.search(r"\] player: resumed at (\d+)s", run.log_text()[logged:]), 15,
                           "Resume did not start from a stored point")
    # The player reports where it landed, in whole seconds.
    expect(abs(int(resumed.group(1)) * 1000 - point["position_ms"]) <= 2000,
           f"Resume started at {resumed.group(1)} s, the stored point is {point['position_ms']} ms")
    run.wait_for(lambda: movie_streams(run, before), 15, "Resume opened no stream")
    # Playing on from the point: the picture is the film's at that place, not a black frame.
    wait_playing(run, "the resumed film", timeout=60, after_ms=point["position_ms"] + 1000)
    shot(run, "home-dashboard-resumed")
    run.keys("Escape")
    run.wait_state(lambda s: s["pages"] == ["HomeScreen"] and s["player"] is None,
                   "Escape did not leave the resumed film for Home")

    # The interface language switched from Settings, as a viewer does; Home then speaks it.
    for typed, code in (("deutsch", "de"), ("arabic", "ar")):
        run.begin(f"the interface switched to {code} from Settings, then the dashboard in {code}")
        open_section(run, SETTINGS)
        choose_interface_language(run, store, typed, code)
        open_section(run, HOME)
        wanted = texts(code)["home.resume"]
        run.wait_state(lambda s: run.item("heroResume").get("text") == wanted,
                       f"the hero's Resume does not read {wanted!r} in {code}")
        rail, hero = run.item("extendedRail"), run.item("heroResume")
        mirrored = rail["x"] > WIDTH / 2
        expect(mirrored == (code == "ar"), f"the rail is on the {'right' if mirrored else 'left'} in {code}")
        # The hero's button sits at its start corner: the right one right to left.
        expect((hero["x"] > WIDTH / 2) == mirrored, f"the hero's Resume is on the wrong side in {code}")
        run.wait_item("heroResume")
        wait_pictures(run)
        shot(run, f"home-dashboard-{code}")
    # Back to the system's language for whatever runs next.
    open_section(run, SETTINGS)
    choose_interface_language(run, store, None, None)
    run.close_app()


def wait_playing(run, what, timeout=30, after_ms=0):
    """Waits until the player plays the item (its length known) and has gone past after_ms."""
    def playing(s):
        p = s.get("player")
        return p and p["phase"] == "Playing" and p["duration"] > 0 and p["position"] > after_ms

    return run.wait_state(playing, f"{what} never played past {after_ms / 1000:.0f} s", timeout)["player"]


def seek_past_first_minute(run, fraction):
    """Taps the seek bar at the fraction of the film until the player has gone past the first minute.
    A key shows the controls; the tap waits until they have faded in and the bar is opaque and
    enabled. Should they hide again before the tap lands (a tap beside them only toggles them), it
    tries once more."""
    from e2e_run import StepFailed

    for _ in range(4):
        run.keys("Right")
        bar = run.wait_item("seekSlider", "a key did not show the controls with their seek bar")
        run.click_at(bar["x"] + fraction * bar["width"], bar["y"] + bar["height"] / 2)
        try:
            run.wait_state(lambda s: s["player"] and s["player"]["phase"] == "Playing"
                           and s["player"]["position"] > 60000, "the tap did not seek", 15)
            return
        except StepFailed:
            continue
    raise StepFailed("taps on the seek bar never took the film past the first minute")


def tap_card(run, title):
    """Taps the card on Home whose title is this (its title line lets the tap through to the card)."""
    from e2e_run import StepFailed

    run.wait_item("cardTitle")
    for card in run.items("cardTitle"):
        if card.get("text") == title:
            run.click_at(card["x"] + card["width"] / 2, card["y"] + card["height"] / 2)
            return
    raise StepFailed(f"Home shows no card titled {title!r}")


def wait_pictures(run, timeout=30):
    """Waits until every picture asked of the panel has come back, then for the frame after."""
    run.wait_for(lambda: all(r.get("status") for r in run.requests() if r.get("path", "").startswith("/images/")),
                 timeout, "pictures asked of the panel never came back")
    run.sync()


def past_first_minute(point):
    return point if point and point.get("position_ms", 0) > 60000 else None


def listed(run, action):
    url = f"{run.base}/player_api.php?username=demo&password=demo&action={action}"
    with urllib.request.urlopen(url, timeout=10) as answer:
        return json.loads(answer.read())


def movie_streams(run, since):
    return [r["path"] for r in run.requests()[since:] if r.get("path", "").startswith("/movie/")]


def resume_point(path, film_id):
    with open(path, "rb") as f:
        data = json.loads(gzip.decompress(f.read()))
    return next((p for p in data.get("resume", []) if p.get("id") == f"movie:{film_id}"), None)


def mark_favourites(path, film, channel):
    """Marks the channel and the film as favourites in the viewer's data, as their hearts do: the id in
    the favourites and a small snapshot to show. Nothing else: the recent channels stay as they were,
    and there is no resume point, so the page starts without a hero."""
    data = {}
    if os.path.exists(path):
        with open(path, "rb") as f:
            data = json.loads(gzip.decompress(f.read()))
    film_id, channel_id = str(film["stream_id"]), str(channel["stream_id"])
    data["fav_channels"] = [channel_id]
    data["fav_movies"] = [film_id]
    data["fav_series"] = []
    data["recent_channels"] = []
    data["resume"] = []
    data["snapshots"] = [
        {"key": f"live:{channel_id}", "id": channel_id, "kind": "live", "title": channel["name"],
         "subtitle": None, "poster": channel.get("stream_icon") or None, "stream_id": None, "ext": None},
        {"key": f"movie:{film_id}", "id": film_id, "kind": "movie", "title": film["name"],
         "subtitle": None, "poster": film.get("stream_icon") or None, "stream_id": None, "ext": None},
    ]
    data.setdefault("locked_categories", [])
    with open(path, "wb") as f:
        f.write(gzip.compress(json.dumps(data).encode()))
