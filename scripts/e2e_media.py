"""Films as a new user meets them on the demo panel: the poster grid in a wide window with the posters
loaded and the keyboard's focus ring on the first poster, and the filter sheet with its default
sections (language, rating, year, 4K). Screenshots: movies-grid.png, movies-compact.png,
movies-filter.png, series-grid.png. Called from e2e_run.scenario()."""

import time

from e2e_shell import click, resize, shot

WIDTH, HEIGHT = 1400, 900
# The extended rail is 272 wide; the title bar 64 high, the search field 44 below it.
RAIL = 272
SEARCH_Y = 64 + 22


def media(run):
    from e2e_run import expect

    run.begin("Movies: the poster grid with posters from the panel")
    folders = run.folders("xtream")
    run.set_faults([])
    before = len(run.requests())
    run.launch(folders, "media")
    run.wait_log(r"session: phase Ready", what="the session never became ready")
    # The narrow rail: the header, then Home, Live TV, Movies, ... 72 apart.
    resize(run, 900, 700)
    click(run, 44, 84 + 2 * 72 + 32)
    resize(run, WIDTH, HEIGHT)
    # The panel draws each poster on its first request; a status of 0 is still on its way. The grid
    # builds only the tiles in view: two rows of four at this size.
    run.wait_for(lambda: sum(r.get("status") == 200 for r in posters(run, before)) >= 8, 60,
                 "the grid got no posters from the panel")
    failed = [r for r in posters(run, before) if r.get("status", 0) >= 400]
    expect(not failed, f"poster requests failed: {failed[:3]}")
    # Every poster asked for has arrived (the panel draws each on its first request).
    run.wait_for(lambda: all(r.get("status") for r in posters(run, before)), 60, "posters never arrived")
    # The keyboard user's way in: the search field, then Down to the first poster.
    click(run, RAIL + 200, SEARCH_Y)
    searching = run.settle()
    run.keys("Down")
    time.sleep(0.8)
    expect(run.settle() != searching, "Down in the search field did not move the focus to the posters")
    shot(run, "movies-grid")

    run.begin("Movies in a narrow window: category chips above two columns of posters")
    resize(run, 600, 800)
    time.sleep(0.8)
    run.settle()
    shot(run, "movies-compact")
    resize(run, WIDTH, HEIGHT)

    run.begin("the films' filter sheet: language, rating, year and 4K")
    # The filter button sits left of the refresh button at the title bar's end.
    click(run, WIDTH - 8 - 48 - 24, 32)
    time.sleep(0.6)
    run.settle()
    shot(run, "movies-filter")
    run.keys("Escape")
    run.settle()

    run.begin("Series: the series posters")
    before = len(run.requests())
    resize(run, 900, 700)
    click(run, 44, 84 + 3 * 72 + 32)
    resize(run, WIDTH, HEIGHT)
    run.wait_for(lambda: sum(r.get("status") == 200 for r in posters(run, before, "cover")) >= 8, 60,
                 "the series grid got no covers from the panel")
    time.sleep(0.8)
    run.settle()
    shot(run, "series-grid")
    run.close_app()


def posters(run, since, kind="poster"):
    return [r for r in run.requests()[since:] if r.get("path", "").startswith(f"/images/{kind}/")]
