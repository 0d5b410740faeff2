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
import time
import urllib.request

from e2e_live import wait_video
from e2e_settings import choose_interface_language, open_section
from e2e_shell import click, resize, shot

WIDTH, HEIGHT = 1400, 900
# The extended rail and its divider, then the page's 16 px margin.
RAIL = 272 + 1
# The player's seek bar at this window size: between the two time labels, above the volume row.
SEEK_START, SEEK_END, SEEK_Y = 72, 1330, 809
# Sections of the shell, in the order of its bar.
HOME, SETTINGS = 0, 4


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
    run.wait_log(r"session: phase Ready", what="the dashboard's session never became ready")
    resize(run, WIDTH, HEIGHT)

    run.begin("the favourite film, never played, is fetched and played; watched partway by seeking")
    before = len(run.requests())
    # Favourite channels then Favourites · Movies under the launcher: the film row is the second.
    click(run, RAIL + 16 + 55, film_card_y())
    run.wait_for(lambda: any(r.get("action") == "get_vod_info" for r in run.requests()[before:]), 10,
                 "opening the favourite film fetched no details")
    run.wait_for(lambda: movie_streams(run, before), 15, "the favourite film opened no stream")
    # The panel makes the film on its first request: wait for its picture before seeking.
    wait_video(run, "the favourite film", timeout=60)
    # Past the first minute, so the point is worth resuming.
    seek_past_first_minute(run, 0.7, lambda: (resume_point(data_path, film_id) or {}).get("position_ms", 0))
    run.keys("Escape")
    run.wait_for(lambda: resume_point(data_path, film_id), 10, "leaving the film saved no resume point")
    # Points saved while playing come first; the one saved on leaving is written 600 ms after it.
    time.sleep(1.5)
    point = resume_point(data_path, film_id)
    expect(60000 < point["position_ms"] < 0.95 * point["duration_ms"],
           f"the film was left at {point['position_ms']} ms of {point['duration_ms']}: not worth resuming")

    run.begin("the dashboard: hero, Continue watching and the favourite rows")
    time.sleep(1.0)
    run.settle()
    shot(run, "home-dashboard")
    # A narrow window: the bottom bar, and the viewer's button in the page's title bar.
    resize(run, 600, 800)
    time.sleep(0.5)
    run.settle()
    shot(run, "home-dashboard-compact")
    resize(run, WIDTH, HEIGHT)

    run.begin("Resume from the hero plays from the stored point")
    before = len(run.requests())
    logged = len(run.log_text())
    # The hero's Resume button sits at its bottom start corner.
    click(run, RAIL + 16 + 20 + 50, hero_resume_y())
    # The favourite's snapshot came without a stream, so the film is fetched again and the player
    # applies the stored point itself.
    resumed = run.wait_for(lambda: re.search(r"\] player: resumed at (\d+)s", run.log_text()[logged:]), 15,
                           "Resume did not start from a stored point")
    # The player reports where it landed, in whole seconds.
    expect(abs(int(resumed.group(1)) * 1000 - point["position_ms"]) <= 2000,
           f"Resume started at {resumed.group(1)} s, the stored point is {point['position_ms']} ms")
    run.wait_for(lambda: movie_streams(run, before), 15, "Resume opened no stream")
    time.sleep(3.0)
    run.settle()
    shot(run, "home-dashboard-resumed")
    run.keys("Escape")
    run.settle()

    # The interface language switched from Settings, as a viewer does; Home then speaks it.
    for typed, code, rtl_before, rtl_after in (("deutsch", "de", False, False), ("arabic", "ar", False, True)):
        run.begin(f"the interface switched to {code} from Settings, then the dashboard in {code}")
        open_section(run, SETTINGS, rtl=rtl_before)
        choose_interface_language(run, store, typed, code)
        open_section(run, HOME, rtl=rtl_after)
        time.sleep(1.0)
        run.settle()
        shot(run, f"home-dashboard-{code}")
    # Back to the system's language for whatever runs next.
    open_section(run, SETTINGS, rtl=True)
    choose_interface_language(run, store, None, None)
    run.close_app()


def seek_past_first_minute(run, fraction, saved_ms):
    """Taps the seek bar at the fraction of the film until the player has saved a point past the
    first minute (it saves every few seconds while playing). A key shows the controls first; on a
    busy machine they can still be fading in when the tap comes, and a tap beside them only hides
    them again, so it tries once more."""
    from e2e_run import StepFailed

    for _ in range(4):
        run.keys("Right")
        time.sleep(1.0)
        click(run, SEEK_START + int(fraction * (SEEK_END - SEEK_START)), SEEK_Y)
        deadline = time.time() + 15
        while time.time() < deadline:
            if saved_ms() > 60000:
                return
            time.sleep(0.2)
    raise StepFailed("taps on the seek bar never took the film past the first minute")


def hero_resume_y():
    # Title bar 64, launcher 46, 16 apart, hero 200 with 20 px inside and a 48 px button.
    return 64 + 46 + 16 + 200 - 20 - 24


def film_card_y():
    # Without a hero: Favourite channels (title, 10 px, 130 px cards), 20 px, then the film row's
    # title and the poster's middle.
    top = 64 + 46 + 16
    return top + 22 + 10 + 130 + 20 + 22 + 10 + 80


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
