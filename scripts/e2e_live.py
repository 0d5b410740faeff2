"""Live TV as a new user meets it on the demo panel: categories and now lines at a wide and a narrow
size, a search, the filter sheet, a channel's guide with catch-up rows, a channel played and zapped,
and a catch-up programme played from the guide. Screenshots: live-expanded.png, live-compact.png,
live-search.png, live-filter.png, live-guide.png, player-live.png, player-zapped.png,
player-catchup.png. Called from e2e_run.scenario()."""

import json
import re
import time
import urllib.request

from e2e_shell import click, resize, shot


def live(run):
    from e2e_run import StepFailed, expect

    run.begin("Live TV: categories beside the channels, now lines filling in")
    folders = run.folders("xtream")
    run.set_faults([])
    run.launch(folders, "live")
    run.wait_log(r"session: phase Ready", what="the session never became ready")
    # The narrow rail: the header, then Home, Live TV, ... 72 apart.
    resize(run, 900, 700)
    click(run, 44, 84 + 1 * 72 + 32)
    resize(run, 1400, 900)
    run.wait_for(lambda: guide_requests(run) >= 2, 20, "the drawn rows asked for no guide")
    time.sleep(1.0)
    run.settle()
    shot(run, "live-expanded")

    run.begin("Live TV in a narrow window: category chips above the list")
    resize(run, 600, 800)
    time.sleep(0.5)
    shot(run, "live-compact")

    run.begin("search: a query searches every channel and fades the categories")
    resize(run, 1400, 900)
    channel = archived_channel(run)
    expect(channel is not None, "the demo panel lists no channel with catch-up and a guide")
    word = channel["name"].split()[-1] if len(channel["name"].split()) > 1 else channel["name"]
    # The search field under the title bar, right of the 272 wide rail.
    click(run, 272 + 200, 64 + 22)
    run.xdotool("type", "--delay", "40", channel["name"])
    time.sleep(0.6)
    run.settle()
    shot(run, "live-search")

    run.begin("the guide of a channel with catch-up: days, the programme on air, catch-up rows")
    before = len(run.requests())
    # The first row's guide button, at the end of the row.
    row_y = 64 + 44 + 8 + 8 + 36
    click(run, 1400 - 8 - 4 - 22, row_y)
    run.wait_for(lambda: any(r.get("action") == "get_simple_data_table" for r in run.requests()[before:]), 10,
                 "the guide sheet asked for no full guide")
    time.sleep(0.8)
    run.settle()
    shot(run, "live-guide")

    run.begin("a catch-up programme played from the guide")
    before = len(run.requests())
    # The sheet (640 wide, centred) scrolls the programme on air to 15 % down its list; the rows
    # above it are finished and, on this channel, kept by the provider. Tap one of them.
    sheet_top = 900 - min(int(900 * 0.75 - 40) + 4 + 16 + 8 + 16, 900 - 48)
    list_top = sheet_top + 8 + 4 + 16 + 64 + 9
    tapped = False
    for y in range(list_top + 10, list_top + 80, 12):
        click(run, 1400 // 2, y)
        time.sleep(0.4)
        if any("timeshift" in r.get("path", "") for r in run.requests()[before:]):
            tapped = True
            break
    expect(tapped, "no catch-up row took the tap")
    wait_video(run, "the catch-up stream")
    shot(run, "player-catchup")
    run.keys("Escape")
    run.settle()

    run.begin("a channel played from the list, then the next one")
    # Clear the search: the whole list is the zapping list. A busy machine can still be closing the
    # player when the field is tapped, so the keys reach nothing; the log says which list the
    # channel was played from, and a list of one means the search was still on.
    for attempt in range(3):
        click(run, 272 + 200, 64 + 22)
        run.keys("ctrl+a", "BackSpace")
        time.sleep(0.3)
        run.settle()
        before = len(run.requests())
        played = len(played_channels(run))
        click(run, 272 + 1 + 8 + 300, row_y)
        run.wait_for(lambda: len(played_channels(run)) > played, 15, "tapping a channel played nothing")
        if played_channels(run)[-1] > 1:
            break
        run.keys("Escape")
        run.settle()
    expect(played_channels(run)[-1] > 1, "clearing the search did not bring the list back")
    run.wait_for(lambda: live_streams(run, before), 15, "playing the channel opened no stream")
    wait_video(run, "the live stream")
    shot(run, "player-live")
    first = live_streams(run, before)[-1]
    # Page Down, as a keyboard or remote user zaps (the controls' next button does the same). A key
    # can get lost while a busy machine is still giving the new page the keyboard: press again.
    zapped = lambda: live_streams(run, before) and live_streams(run, before)[-1] != first
    for _ in range(3):
        run.keys("Page_Down")
        deadline = time.time() + 8
        while time.time() < deadline and not zapped():
            time.sleep(0.1)
        if zapped():
            break
    expect(zapped(), "Page Down did not change the channel")
    # The old channel's last picture stays up while the next one buffers: wait for the next one's.
    title = re.findall(r'player: playing "(.*)", channel \d+ of', run.log_text())[-1]
    run.wait_log(r'player: started "' + re.escape(title) + '"', 20, "the next channel never started")
    wait_video(run, "the next channel")
    shot(run, "player-zapped")
    run.keys("Escape")
    run.settle()

    run.begin("the filter sheet: language, resolution, 4K and catch-up")
    click(run, 1400 - 8 - 48 - 24, 32)
    time.sleep(0.5)
    run.settle()
    shot(run, "live-filter")
    run.keys("Escape")
    run.close_app()


def played_channels(run):
    """The length of the list each channel was played from, in the order played."""
    return [int(n) for n in re.findall(r"player: playing .*, channel \d+ of (\d+)", run.log_text())]


def guide_requests(run):
    return sum(1 for r in run.requests() if r.get("action") == "get_short_epg")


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


def wait_video(run, what, timeout=25):
    """Waits until the window shows moving, not black, video."""
    def lit():
        pixels = run.grab()
        step = max(1, len(pixels) // 20000)
        sample = pixels[::step]
        return sum(1 for b in sample if b > 40) > len(sample) // 10
    run.wait_for(lit, timeout, f"{what} stayed black")
    time.sleep(1.0)
