"""Films as a new user meets them on the demo panel: the poster grid in a wide window with the posters
loaded and the keyboard's focus ring on the first poster, and the filter sheet with its default
sections (language, rating, year, 4K). Screenshots: movies-grid.png, movies-compact.png,
movies-filter.png, series-grid.png. Called from e2e_run.scenario()."""

from e2e_live import NARROW, WIDE, focus_search, open_section, wait_no_popup, wait_popup, wait_ready
from e2e_shell import resize, shot

MOVIES, SERIES = 2, 3


def media(run):
    from e2e_run import expect

    run.begin("Movies: the poster grid with posters from the panel")
    folders = run.folders("xtream")
    run.set_faults([])
    before = len(run.requests())
    run.launch(folders, "media")
    wait_ready(run)
    resize(run, *WIDE)
    open_section(run, MOVIES)
    run.wait_item("categoryList", "the film categories never showed beside the grid")
    wait_posters(run, "moviesGrid", "poster", before)
    wide = columns(in_grid(run, "posterTile", "moviesGrid"))
    expect(len(wide) >= 4, f"the wide grid shows {len(wide)} columns")
    expect(posters(run, before), "the grid asked the panel for no posters")
    # The keyboard user's way in: the search field, then Down to the first poster.
    focus_search(run, "moviesSearch")
    run.keys("Down")
    run.wait_state(lambda s: s["focus"].get("objectName") == "posterTile",
                   "Down in the search field did not move the focus to the posters")
    first = in_grid(run, "posterTile", "moviesGrid")[0]
    expect(first.get("focus"), "Down in the search field focused a poster other than the first")
    shot(run, "movies-grid")

    run.begin("Movies in a narrow window: category chips above fewer columns of posters")
    resize(run, *NARROW)
    chips = run.wait_item("categoryChips", "the film categories did not become chips in a narrow window")
    grid = run.wait_item("moviesGrid")
    expect(chips["y"] + chips["height"] <= grid["y"], "the category chips are not above the posters")
    wait_posters(run, "moviesGrid", "poster", before)
    narrow = columns(in_grid(run, "posterTile", "moviesGrid"))
    expect(2 <= len(narrow) < len(wide), f"the narrow grid shows {len(narrow)} columns, the wide one {len(wide)}")
    shot(run, "movies-compact")
    resize(run, *WIDE)

    run.begin("the films' filter sheet: language, rating, year and 4K")
    run.tap("filterButton")
    wait_popup(run, "FilterSheet")
    for name in ("languageChips", "ratingSlider", "yearSlider", "only4kSwitch", "filterApply"):
        run.wait_item(name, f"the films' filter sheet shows no {name}")
    expect(not run.item("onlyArchiveSwitch")["found"], "the films' filter sheet offers catch-up")
    shot(run, "movies-filter")
    run.keys("Escape")
    wait_no_popup(run)

    run.begin("Series: the series posters")
    before = len(run.requests())
    open_section(run, SERIES)
    wait_posters(run, "seriesGrid", "cover", before)
    expect(len(columns(in_grid(run, "posterTile", "seriesGrid"))) == len(wide), "the series grid has other columns than the films'")
    expect(posters(run, before, "cover"), "the series grid asked the panel for no covers")
    shot(run, "series-grid")
    run.close_app()


def in_grid(run, name, grid=None):
    """The items of this name that the grid shows (its empty cells are transparent)."""
    box = run.item(grid) if grid else None
    return [i for i in run.items(name) if i["opacity"] > 0.99 and (box is None or overlaps(i, box))]


def overlaps(item, box):
    return (box.get("found") and item["x"] < box["x"] + box["width"] and item["x"] + item["width"] > box["x"]
            and item["y"] < box["y"] + box["height"] and item["y"] + item["height"] > box["y"])


def columns(tiles):
    return {round(t["x"]) for t in tiles}


def wait_posters(run, grid, kind, since, least=4, timeout=60):
    """Waits until every tile the grid shows for an item with a poster has its picture drawn (the
    artwork's image shows only once decoded); returns those tiles."""
    from e2e_run import StepFailed
    run.wait_item(grid, f"the {grid} never showed")

    def drawn():
        failed = [r for r in posters(run, since, kind) if r.get("status", 0) >= 400]
        if failed:
            raise StepFailed(f"picture requests failed: {failed[:3]}")
        run.sync()
        box = run.item(grid)
        tiles = in_grid(run, "posterArtwork", grid)
        images = {(round(i["x"]), round(i["y"])) for i in run.items("artworkImage") if overlaps(i, box)}
        if len(tiles) < least:
            return None
        return tiles if all((round(t["x"]), round(t["y"])) in images for t in tiles) else None

    return run.wait_for(drawn, timeout, f"the {grid} never drew all its posters from the panel")


def posters(run, since, kind="poster"):
    return [r for r in run.requests()[since:] if r.get("path", "").startswith(f"/images/{kind}/")]
