"""Settings as a user meets it on the demo panel: the tab from top to bottom, the audio-language
picker searched, the licence page and the diagnostics page, then the interface switched to German
and to Arabic (right to left) from the interface-language picker. Screenshots: settings-compact.png,
settings.png, settings-bottom.png, settings-language.png, licences.png, diagnostics.png, settings-de.png,
settings-ar.png. Called from e2e_run.scenario()."""

import gzip
import json
import os
import time

from e2e_shell import click, resize, shot

WIDTH, HEIGHT = 1400, 900
# The extended rail (272) and its divider; the settings column is 720 wide, centred in the rest.
CONTENT_LEFT = 273
COLUMN_X = CONTENT_LEFT + (WIDTH - CONTENT_LEFT) // 2
TOP_BAR = 64
# Rows from the top of the list: a section header takes 46, a tile with a help line 68, one
# without 56.
HEADER, TALL, SHORT = 46, 68, 56
INTERFACE_LANGUAGE_Y = TOP_BAR + HEADER + TALL + HEADER + TALL // 2
AUDIO_LANGUAGE_Y = TOP_BAR + HEADER + TALL + HEADER + TALL + SHORT + HEADER + TALL // 2
# Scrolled to the end: the list's bottom margin (16) and the disclaimer (80) under sign-out, above
# it diagnostics, the Troubleshooting header and licences.
DIAGNOSTICS_Y = HEIGHT - 16 - 80 - TALL - TALL // 2
LICENCES_Y = DIAGNOSTICS_Y - TALL // 2 - HEADER - TALL // 2


def settings(run):
    from e2e_run import expect, store_files

    run.begin("Settings: the tab from top to bottom")
    folders = run.folders("xtream")
    run.set_faults([])
    store = os.path.dirname(next(p for p in store_files(folders) if os.path.basename(p).startswith("profiles.")))
    # Earlier steps may have locked Settings behind the PIN or chosen a language.
    reset_settings(store)
    run.launch(folders, "settings")
    run.wait_log(r"session: phase Ready", what="the settings session never became ready")
    # The bottom bar of a narrow window: Home, Live TV, Movies, Series and Settings, 120 wide each.
    resize(run, 600, 800)
    # The pointer rests on the entry first, so the next change of the picture is the tab itself
    # (built on its first visit, which takes a while in a debug build on a busy machine).
    run.xdotool("mousemove", "--window", run.window, str(4 * 120 + 60), str(800 - 40))
    home = run.settle()
    run.xdotool("click", "1")
    run.wait_for(lambda: run.grab() != home, 30, "choosing Settings in the bottom bar changed nothing")
    run.settle()
    shot(run, "settings-compact")
    resize(run, WIDTH, HEIGHT)
    rest_pointer(run)
    shot(run, "settings")
    scroll(run, 5, 40)
    rest_pointer(run)
    shot(run, "settings-bottom")

    run.begin("the licence page lists every licence with its text")
    bottom = run.settle()
    click(run, COLUMN_X, LICENCES_Y)
    page = run.settle()
    expect(page != bottom, "the licences row opened nothing")
    shot(run, "licences")
    run.keys("Escape")
    expect(run.settle() != page, "Escape did not close the licence page")

    run.begin("the diagnostics page shows this session's log")
    click(run, COLUMN_X, DIAGNOSTICS_Y)
    page = run.settle()
    expect(page != bottom, "the diagnostics row opened nothing")
    shot(run, "diagnostics")
    run.keys("Escape")
    expect(run.settle() != page, "Escape did not close the diagnostics page")

    run.begin("the audio-language picker searched for a terminology code")
    scroll(run, 4, 40)
    click(run, COLUMN_X, AUDIO_LANGUAGE_Y)
    run.settle()
    run.xdotool("type", "--delay", "60", "deu")
    time.sleep(0.5)
    run.settle()
    shot(run, "settings-language")
    run.keys("Escape")
    run.settle()
    expect(stored(store).get("audio_language") is None, "cancelling the picker changed the audio language")

    run.begin("the interface in German, chosen from Settings")
    choose_interface_language(run, store, "deutsch", "de")
    rest_pointer(run)
    shot(run, "settings-de")

    run.begin("the interface in Arabic: mirrored")
    choose_interface_language(run, store, "arabic", "ar")
    rest_pointer(run, rtl=True)
    shot(run, "settings-ar")

    # Back to the system's language for whatever runs next.
    choose_interface_language(run, store, None, None)
    run.close_app()


def choose_interface_language(run, store, typed, code):
    """From the top of Settings at WIDTH x HEIGHT: opens the interface-language picker, searches for
    the typed name and takes the first row (with nothing typed, the first row is Match system), then
    waits until the choice is stored."""
    click(run, COLUMN_X, INTERFACE_LANGUAGE_Y)
    run.settle()
    if typed:
        run.xdotool("type", "--delay", "60", typed)
        time.sleep(0.5)
    run.keys("Return")
    run.wait_for(lambda: stored(store).get("locale") == code, 10,
                 f"choosing {typed or 'Match system'} stored {stored(store).get('locale')!r}")


def open_section(run, index, rtl=False):
    """Opens a section from the bottom bar of a narrow window (Home, Live TV, Movies, Series and
    Settings, 120 wide each; mirrored right to left), then gives the window back its WIDTH x HEIGHT."""
    resize(run, 600, 800)
    slot = 4 - index if rtl else index
    before = run.settle()
    click(run, slot * 120 + 60, 800 - 40)
    run.wait_for(lambda: run.grab() != before, 30, f"section {index} of the bottom bar did not open")
    resize(run, WIDTH, HEIGHT)
    run.settle()


def rest_pointer(run, rtl=False):
    """Moves the pointer to an empty margin beside the settings column, so no row shows hover."""
    x = WIDTH - CONTENT_LEFT - 20 if rtl else CONTENT_LEFT + 20
    run.xdotool("mousemove", "--window", run.window, str(x), str(HEIGHT - 10))
    time.sleep(0.2)
    run.settle()


def scroll(run, button, times):
    """Turns the mouse wheel over the settings list: button 5 down, 4 up."""
    run.xdotool("mousemove", "--window", run.window, str(COLUMN_X), str(HEIGHT // 2))
    run.xdotool("click", "--repeat", str(times), "--delay", "15", str(button))
    time.sleep(0.3)
    run.settle()


def stored(store):
    path = os.path.join(store, "settings.json")
    if not os.path.exists(path):
        return {}
    with open(path, "rb") as f:
        return json.loads(gzip.decompress(f.read()))


def reset_settings(store):
    path = os.path.join(store, "settings.json")
    settings = stored(store)
    settings["parental"] = {"pin": None, "lock_flagged": False, "lock_settings": False}
    settings["locale"] = None
    with open(path, "wb") as f:
        f.write(gzip.compress(json.dumps(settings).encode()))
