"""Live TV as a new user meets it on the demo panel: categories and now lines at a wide and a narrow
size, a search, the filter sheet, a channel's guide with catch-up rows, a channel played and zapped,
and a catch-up programme played from the guide. Screenshots: live-expanded.png, live-compact.png,
live-search.png, live-filter.png, live-guide.png, player-live.png, player-zapped.png,
player-catchup.png. Called from e2e_run.scenario().

Every step waits on the application's test probe (pages, focus, popups, rows, the player's phase)
and its log, and taps controls where the probe says they are. The helpers below the part are shared
with the media and XMLTV parts."""

import json
import re
import urllib.request

from e2e_shell import resize, shot

WIDE = (1400, 900)
NARROW = (600, 800)
LIVE_TV = 1


def live(run):
    from e2e_run import expect

    run.begin("Live TV: categories beside the channels, now lines filling in")
    folders = run.folders("xtream")
    run.set_faults([])
    run.launch(folders, "live")
    wait_ready(run)
    resize(run, *WIDE)
    open_section(run, LIVE_TV)
    column = run.wait_item("categoryList", "the categories never showed beside the channels")
    channels = run.wait_item("channelList", "the channel list never showed")
    expect(column["x"] + column["width"] <= channels["x"], "the categories are not beside the channel list")
    listed = {l["objectName"]: l["count"] for l in run.state()["lists"]}
    expect(listed.get("categoryList", 0) >= 10, f"the category column lists {listed.get('categoryList')} entries")
    expect(inside(run.item("category___all__"), column), "the category column does not show All")
    wait_guide_answers(run, "get_short_epg")
    now = wait_now_lines(run)
    expect(len(now) >= 2, f"only {len(now)} rows in view show the programme on air")
    shot(run, "live-expanded")

    run.begin("Live TV in a narrow window: category chips above the list")
    resize(run, *NARROW)
    chips = run.wait_item("categoryChips", "the categories did not become chips in a narrow window")
    channels = run.wait_item("channelList")
    expect(chips["y"] + chips["height"] <= channels["y"], "the category chips are not above the channel list")
    expect(not run.item("categoryList")["found"], "the category column stayed in a narrow window")
    expect(rows_in(run, channels), "the narrow window shows no channel rows")
    shot(run, "live-compact")

    run.begin("search: a query searches every channel and fades the categories")
    resize(run, *WIDE)
    channel = archived_channel(run)
    expect(channel is not None, "the demo panel lists no channel with catch-up and a guide")
    whole = focus_search(run, "liveSearch")["rows"]
    expect(whole and whole > 100, f"the channel list holds {whole} rows before the search")
    run.type_text(channel["name"])
    field = run.item("liveSearch")
    expect(field.get("text") == channel["name"], f"the search field holds {field.get('text')!r}")
    found = wait_search(run, channel["name"], whole)
    # The categories fade once the query applies, after the list narrowed.
    run.sync()
    pane = run.item("categoryPane")
    expect(not pane["enabled"] and pane["opacity"] < 0.5,
           f"the categories were not faded while searching (enabled {pane['enabled']}, opacity {pane['opacity']:.2f})")
    shot(run, "live-search")

    run.begin("the guide of a channel with catch-up: days, the programme on air, catch-up rows")
    before = len(run.requests())
    row = row_named(run, channel["name"])
    expect(row is not None, f"no row in view shows {channel['name']} (rows: {found})")
    tap_in(run, "guideButton", row)
    wait_popup(run, "ChannelGuideSheet")
    run.wait_for(lambda: any(r.get("action") == "get_simple_data_table" for r in run.requests()[before:]), 10,
                 "the guide sheet asked for no full guide")
    on_air = run.wait_item("guideOnAir", "the guide never marked the programme on air")
    heading = run.item("guideChannel")
    expect(heading.get("text") == channel["name"], f"the guide sheet is headed {heading.get('text')!r}")
    catchups = catchup_rows(run)
    expect(catchups, "the guide shows no whole catch-up row above the programme on air")
    expect(all(r["y"] < on_air["y"] for _, r in catchups), "a catch-up row lies after the programme on air")
    shot(run, "live-guide")

    run.begin("a catch-up programme played from the guide")
    before = len(run.requests())
    mark = log_mark(run)
    # The finished programme right before the one on air.
    index, _ = catchups[-1]
    run.tap("guideCatchup", index=index)
    run.wait_for(lambda: any("timeshift" in r.get("path", "") for r in run.requests()[before:]), 15,
                 "the catch-up row asked the panel for no catch-up stream")
    run.wait_page("PlayerScreen")
    expect(not run.state()["popups"], "the guide sheet stayed open over the player")
    played = wait_playing(run, "the catch-up programme", mark)
    expect(not played["live"], "the catch-up programme played as a live channel")
    shot(run, "player-catchup")
    leave_player(run)

    run.begin("a channel played from the list, then the next one")
    # The whole list again is the zapping list: the search must be empty before a row is tapped.
    focus_search(run, "liveSearch")
    run.keys("ctrl+a", "BackSpace")
    cleared = run.wait_state(lambda s: s["rows"] == whole, f"clearing the search did not bring back all {whole} rows")
    expect(run.item("liveSearch").get("text") == "", "the search field was not emptied")
    expect(run.item("categoryPane")["enabled"], "the categories stayed faded after the search was cleared")
    expect(cleared["focus"].get("objectName") == "liveSearch", "the focus left the search field")
    before = len(run.requests())
    mark = log_mark(run)
    box = run.wait_item("channelList")
    first_row = rows_in(run, box)[0]
    tapped = next(l["text"] for l in within(run.items("channelName"), box) if contains(first_row, l))
    tap_row(run, first_row)
    run.wait_page("PlayerScreen")
    first = wait_playing(run, "the live stream", mark)
    expect(first["live"], "the channel did not play as live")
    expect(first["count"] == whole, f"the channel was played from a list of {first['count']}, not all {whole}")
    expect(first["title"] == tapped, f"tapping {tapped} played {first['title']}")
    streams = live_streams(run, before)
    expect(streams, "playing the channel opened no live stream")
    shot(run, "player-live")
    # Page Down, as a keyboard or remote user zaps (the controls' next button does the same); the
    # controls hold the keyboard once the page is up.
    run.wait_state(lambda s: s["focus"].get("objectName") == "playerControls",
                   "the player's controls never took the keyboard")
    mark = log_mark(run)
    run.keys("Page_Down")
    second = wait_playing(run, "the next channel", mark)
    expect(second["place"] == first["place"] + 1 and second["count"] == whole,
           f"Page Down played channel {second['place']} of {second['count']} after {first['place']} of {whole}")
    expect(second["title"] != first["title"], "Page Down played the same channel again")
    expect(live_streams(run, before)[-1] != streams[-1], "Page Down opened no new stream")
    shot(run, "player-zapped")
    leave_player(run)

    run.begin("the filter sheet: language, resolution, 4K and catch-up")
    run.tap("filterButton")
    wait_popup(run, "FilterSheet")
    for name in ("languageChips", "qualityLabel", "quality_4K", "only4kSwitch", "onlyArchiveSwitch", "filterApply"):
        run.wait_item(name, f"the live filter sheet shows no {name}")
    expect(not run.item("ratingSlider")["found"], "the live filter sheet shows the films' rating")
    shot(run, "live-filter")
    run.keys("Escape")
    wait_no_popup(run)
    run.close_app()


# ---- shared with the media and XMLTV parts ----------------------------------------------------

def wait_ready(run):
    run.wait_state(lambda s: s["session"] == "Ready" and s["pages"] == ["HomeScreen"],
                   "the session never became ready on the home shell", 60)


def open_section(run, index):
    """Chooses a section of the home shell in its rail (or bar), as a pointer user would."""
    frame = run.state()
    name = f"rail_{index}" if run.item(f"rail_{index}")["found"] else f"bar_{index}"
    expect_true(frame["pages"] == ["HomeScreen"], f"a section was chosen over {frame['pages']}")
    run.tap(name)
    run.wait_state(lambda s: s["section"] == index, f"tapping {name} did not open section {index}")


def focus_search(run, name):
    """Taps a search field and waits until it has the keyboard; returns that state."""
    run.wait_page("HomeScreen")
    run.tap(name)
    return run.wait_state(lambda s: s["focus"].get("objectName") == name and not s["popups"],
                          f"the search field {name} never took the keyboard")


def wait_popup(run, kind):
    """Waits until a popup of this QML type is open (its opening transition over); returns it."""
    state = run.wait_state(lambda s: any(p["type"] == kind and p.get("opened", True) for p in s["popups"]),
                           f"the {kind} never opened")
    return next(p for p in state["popups"] if p["type"] == kind)


def wait_no_popup(run):
    run.wait_state(lambda s: not s["popups"], "a popup stayed open")


def inside(item, box):
    """The item lies wholly inside the box (a list's own rectangle: rows it clips are not shown)."""
    if not item.get("found") or not box.get("found"):
        return False
    return (item["x"] >= box["x"] - 0.5 and item["y"] >= box["y"] - 0.5
            and item["x"] + item["width"] <= box["x"] + box["width"] + 0.5
            and item["y"] + item["height"] <= box["y"] + box["height"] + 0.5)


def within(items, box):
    return [i for i in items if inside(i, box)]


def contains(box, item):
    """The item's centre lies in the box."""
    cx, cy = item["x"] + item["width"] / 2, item["y"] + item["height"] / 2
    return box["x"] <= cx <= box["x"] + box["width"] and box["y"] <= cy <= box["y"] + box["height"]


def rows_in(run, box):
    """The channel rows wholly inside the list's rectangle, top to bottom."""
    return within(run.items("channelRow"), box)


def row_named(run, name):
    """The channel row in view whose name label reads `name`."""
    box = run.wait_item("channelList")
    labels = [l for l in within(run.items("channelName"), box) if l.get("text") == name]
    if not labels:
        return None
    return next((r for r in rows_in(run, box) if contains(r, labels[0])), None)


def tap_in(run, name, row):
    """Taps the control of this name that sits in the given row."""
    found = run.items(name)
    index = next((i for i, c in enumerate(found) if contains(row, c)), None)
    expect_true(index is not None, f"the row has no {name}")
    run.tap(name, index=index)


def tap_row(run, row):
    """Taps a channel row on its name, away from the buttons at its end."""
    found = run.items("channelRow")
    index = next((i for i, r in enumerate(found) if (r["x"], r["y"]) == (row["x"], row["y"])), None)
    expect_true(index is not None, "the channel row went out of view before the tap")
    run.tap("channelRow", index=index)


def now_lines(run):
    """The now lines shown in the rows in view: the titles of the programmes on air."""
    box = run.item("channelList")
    if not box["found"]:
        return []
    return [l["text"] for l in within(run.items("nowTitle"), box) if l.get("text")]


def wait_guide_answers(run, action=None, path=None, least=1, timeout=30):
    """Waits until the panel got at least `least` guide requests and answered every one."""
    def asked():
        return [r for r in run.requests()
                if (action and r.get("action") == action) or (path and r.get("path") == path)]
    run.wait_for(lambda: len(asked()) >= least and all(r.get("status") for r in asked()), timeout,
                 f"the guide requests ({action or path}) were never all answered")


def wait_now_lines(run, least=2, timeout=30):
    """Waits until the rows in view show at least `least` programmes on air and one more settled
    frame shows no more of them (the guide answers are read one after the other)."""
    last = None

    def filled():
        nonlocal last
        run.sync()
        now = now_lines(run)
        if len(now) >= least and now == last:
            return now
        last = now
        return None

    return run.wait_for(filled, timeout, f"the rows in view never showed {least} programmes on air (saw {last})")


def wait_search(run, query, whole, timeout=15):
    """Waits until the list shows only channels whose names hold the query; returns their names."""
    from e2e_run import StepFailed
    seen = None

    def narrowed():
        nonlocal seen
        run.sync()
        rows = run.state()["rows"]
        box = run.item("channelList")
        names = [l.get("text", "") for l in within(run.items("channelName"), box)]
        seen = (rows, names)
        if rows and rows < whole and names and all(query.lower() in n.lower() for n in names) and query in names:
            return names
        return None

    try:
        return run.wait_for(narrowed, timeout, "")
    except StepFailed:
        raise StepFailed(f"the search for {query!r} never narrowed the list of {whole} to it (rows, names: {seen})")


def catchup_rows(run):
    """The guide's catch-up rows wholly in view: (index among the probe's items, item)."""
    box = run.item("guideList")
    return [(i, r) for i, r in enumerate(run.items("guideCatchup")) if box["found"] and inside(r, box)]


def log_mark(run):
    return len(run.log_text())


def wait_playing(run, what, mark, timeout=40):
    """Waits until the player opened after the log offset `mark` shows its item playing: the log
    names what it opened, the controller reports Playing, the log says its first frames came and the
    video is drawn. Returns the title, whether live, and for a channel its place in its list."""
    pattern = re.compile(r'\] player: playing "(.*)"(?:, channel (\d+) of (\d+))?$', re.M)
    opened = run.wait_for(lambda: pattern.search(run.log_text()[mark:]), timeout, f"{what}: the player opened nothing")
    title = opened.group(1)
    started = re.compile(r'\] player: started "' + re.escape(title) + '"')
    run.wait_for(lambda: started.search(run.log_text()[mark:]), timeout, f"{what}: {title} never started")
    state = run.wait_state(lambda s: s["player"] and s["player"].get("phase") == "Playing" and s["player"]["title"] == title,
                           f"{what}: the player never reported {title} playing", timeout)
    expect_true(not state["player"]["failure"], f"{what}: the player shows a failure")
    run.wait_for(lambda: video_drawn(run), timeout, f"{what}: the video stayed black")
    show_controls(run)
    return {"title": title, "live": state["player"]["live"],
            "place": int(opened.group(2)) if opened.group(2) else None,
            "count": int(opened.group(3)) if opened.group(3) else None}


def controls_shown(run):
    # The probe's player.controlsShown reads a property the controls item does not have; the layer
    # that fades is what a user sees.
    layer = run.item("controlsLayer")
    return layer["found"] and layer["opacity"] > 0.99


def show_controls(run):
    """The controls hide a few seconds after the last input; the pointer moving over the video
    brings them back for as long again, as it would for a user looking at the screenshot's subject."""
    window = run.state()["window"]
    # Two moves, so the pointer moves even when it already rests at the second place.
    for dy in (8, 0):
        run.xdotool("mousemove", "--window", run.window, str(window["width"] // 4), str(window["height"] // 3 + dy))
    run.wait_for(lambda: run.sync() and controls_shown(run), 10, "the player's controls never showed")
    run.wait_item("playerTitle", "the player's title never showed")


def video_drawn(run):
    """The window shows a picture, not a black page: the player's page is black until video comes."""
    pixels = run.grab()
    step = max(1, len(pixels) // 20000)
    sample = pixels[::step]
    return sum(1 for b in sample if b > 40) > len(sample) // 10


def leave_player(run):
    run.keys("Escape")
    run.wait_state(lambda s: s["pages"] == ["HomeScreen"] and s["player"] is None,
                   "Escape did not close the player")


def expect_true(condition, message):
    from e2e_run import expect
    expect(condition, message)


# ---- the demo panel ---------------------------------------------------------------------------

def live_streams(run, since):
    return [r["path"] for r in run.requests()[since:] if r.get("path", "").startswith("/live/")]


def archived_channel(run):
    """The first channel in list order (by number, then name) with catch-up and a guide."""
    url = f"{run.base}/player_api.php?username=demo&password=demo&action=get_live_streams"
    with urllib.request.urlopen(url, timeout=10) as answer:
        channels = json.loads(answer.read())
    def number(c):
        try:
            return int(c.get("num") or 0)
        except (TypeError, ValueError):
            return 0
    usable = [c for c in channels
              if str(c.get("tv_archive")) == "1" and isinstance(c.get("epg_channel_id"), str) and c["epg_channel_id"]]
    usable.sort(key=lambda c: (0 if number(c) >= 1 else 1, number(c) if number(c) >= 1 else 0, c["name"].lower()))
    # xdotool drops letters outside ASCII on a busy machine; a name it can type keeps the search exact.
    usable = [c for c in usable if c["name"].isascii()] or usable
    return usable[0] if usable else None
