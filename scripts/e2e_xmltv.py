"""Programme guides for an M3U playlist: the demo panel's M3U link, whose header names a plain and a
gzip XMLTV file, added with the panel's xmltv.php typed as the playlist's own guide address. Live TV
then shows now lines and a channel's guide sheet. Screenshots: m3u-guide-form.png, m3u-live.png,
m3u-live-guide.png. Called from e2e_run.scenario()."""

import time

from e2e_shell import click, resize, shot


def xmltv(run):
    from e2e_run import expect, saved_profiles

    run.begin("an M3U link with a guide address of its own")
    folders = run.folders("m3u-guide")
    run.set_faults([])
    run.launch(folders, "m3u-guide")
    run.wait_log(r"session: phase NeedsProfile")
    run.settle()
    # From the link field, Shift+Tab reaches "M3U link" in the kind selector; Space picks it.
    run.keys("shift+Tab", "space", "Tab")
    run.paste(f"{run.base}/get.php?username=demo&password=demo&type=m3u_plus&output=ts")
    run.keys("Tab")
    run.paste(f"{run.base}/xmltv.php?username=demo&password=demo")
    run.settle()
    shot(run, "m3u-guide-form")
    run.keys("Return")
    run.wait_log(r"session: phase Ready", what="the M3U playlist never connected")
    saved = saved_profiles(folders)
    expect(len(saved) == 1 and saved[0].get("epgUrl", "").endswith("/xmltv.php?username=demo&password=demo"),
           f"the guide address was not saved with the playlist: {saved}")

    run.begin("Live TV of the M3U playlist: now lines from the guides")
    resize(run, 900, 700)
    click(run, 44, 84 + 1 * 72 + 32)
    resize(run, 1400, 900)
    run.wait_for(lambda: all(guide_fetches(run, path) >= 1 for path in
                             ("/xmltv.php", "/epg/guide.xml", "/epg/guide.xml.gz")), 30,
                 "the guide files were not all fetched")
    run.wait_log(r"m3u: guide: \d+ of \d+ channels matched", what="the guides were never matched to the channels")
    time.sleep(1.5)
    run.settle()
    shot(run, "m3u-live")
    expect(not any(r.get("status", 200) >= 400 for r in run.requests() if "/epg/" in r.get("path", "")),
           "a guide file failed")

    run.begin("the guide sheet of an M3U channel")
    row_y = 64 + 44 + 8 + 8 + 36
    click(run, 1400 - 8 - 4 - 22, row_y)
    time.sleep(1.0)
    run.settle()
    shot(run, "m3u-live-guide")
    # The guides were read once for every channel and sheet.
    for path in ("/xmltv.php", "/epg/guide.xml", "/epg/guide.xml.gz"):
        expect(guide_fetches(run, path) == 1, f"{path} was fetched {guide_fetches(run, path)} times")
    run.keys("Escape")
    run.close_app()


def guide_fetches(run, path):
    return sum(1 for r in run.requests() if r.get("path", "") == path)
