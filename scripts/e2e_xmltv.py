"""Programme guides for an M3U playlist: the demo panel's M3U link, whose header names a plain and a
gzip XMLTV file, added with the panel's xmltv.php typed as the playlist's own guide address. Live TV
then shows now lines and a channel's guide sheet. Screenshots: m3u-guide-form.png, m3u-live.png,
m3u-live-guide.png. Called from e2e_run.scenario()."""

from e2e_live import (WIDE, LIVE_TV, contains, open_section, rows_in, tap_in, wait_guide_answers, wait_now_lines,
                      wait_no_popup, wait_popup, wait_ready, within)
from e2e_shell import resize, shot

GUIDES = ("/xmltv.php", "/epg/guide.xml", "/epg/guide.xml.gz")


def xmltv(run):
    from e2e_run import expect, saved_profiles

    run.begin("an M3U link with a guide address of its own")
    folders = run.folders("m3u-guide")
    run.set_faults([])
    run.launch(folders, "m3u-guide")
    # The first-run form is the first screen itself, a plain scope around the form.
    run.wait_page("firstRunForm")
    focus_on(run, "serverField", "the form never gave the address field the keyboard")
    # Shift+Tab reaches "M3U link" in the kind selector; Space picks it, which adds the guide field.
    run.keys("shift+Tab")
    focus_on(run, "kindM3u", "Shift+Tab from the address field did not reach M3U link")
    run.keys("space")
    run.wait_item("guideField", "choosing M3U link did not show the guide field")
    run.keys("Tab")
    focus_on(run, "serverField", "Tab from the kind selector did not reach the address field")
    link = f"{run.base}/get.php?username=demo&password=demo&type=m3u_plus&output=ts"
    run.paste(link)
    expect(run.item("serverField").get("text") == link, "the pasted M3U link is not in the address field")
    run.keys("Tab")
    focus_on(run, "guideField", "Tab from the address field did not reach the guide field")
    guide = f"{run.base}/xmltv.php?username=demo&password=demo"
    run.paste(guide)
    expect(run.item("guideField").get("text") == guide, "the pasted guide address is not in the guide field")
    shot(run, "m3u-guide-form")
    run.keys("Return")
    wait_ready(run)
    saved = saved_profiles(folders)
    expect(len(saved) == 1 and saved[0].get("epgUrl", "").endswith("/xmltv.php?username=demo&password=demo"),
           f"the guide address was not saved with the playlist: {saved}")

    run.begin("Live TV of the M3U playlist: now lines from the guides")
    resize(run, *WIDE)
    open_section(run, LIVE_TV)
    for path in GUIDES:
        wait_guide_answers(run, path=path)
    run.wait_log(r"m3u: guide: \d+ of \d+ channels matched", what="the guides were never matched to the channels")
    expect(not any(r.get("status", 200) >= 400 for r in run.requests() if "/epg/" in r.get("path", "")),
           "a guide file failed")
    wait_now_lines(run)
    shot(run, "m3u-live")

    run.begin("the guide sheet of an M3U channel")
    box = run.wait_item("channelList")
    # The first row in view whose channel the guides matched: it shows a programme on air.
    now = within(run.items("nowTitle"), box)
    row = next(r for r in rows_in(run, box) if any(contains(r, n) for n in now))
    name = next(n["text"] for n in within(run.items("channelName"), box) if contains(row, n))
    tap_in(run, "guideButton", row)
    wait_popup(run, "ChannelGuideSheet")
    run.wait_item("guideOnAir", "the M3U channel's guide never marked the programme on air")
    heading = run.item("guideChannel")
    expect(heading.get("text") == name, f"the guide sheet of {name} is headed {heading.get('text')!r}")
    shot(run, "m3u-live-guide")
    # The guides were read once for every channel and sheet.
    for path in GUIDES:
        expect(guide_fetches(run, path) == 1, f"{path} was fetched {guide_fetches(run, path)} times")
    run.keys("Escape")
    wait_no_popup(run)
    run.close_app()


def focus_on(run, name, what):
    run.wait_state(lambda s: s["focus"].get("objectName") == name, what)


def guide_fetches(run, path):
    return sum(1 for r in run.requests() if r.get("path", "") == path)
