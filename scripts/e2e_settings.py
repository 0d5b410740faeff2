"""Settings as a user meets it on the demo panel: the tab from top to bottom, the audio-language
picker searched, the licence page and the diagnostics page, then the interface switched to German
and to Arabic (right to left) from the interface-language picker. Screenshots: settings-compact.png,
settings.png, settings-bottom.png, settings-language.png, licences.png, diagnostics.png, settings-de.png,
settings-ar.png. Called from e2e_run.scenario()."""

import functools
import gzip
import json
import os

from e2e_shell import shot

WIDTH, HEIGHT = 1400, 900
# Sections of the shell, in the order of its rail and bar.
HOME, SETTINGS = 0, 4
TEXTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "l10n", "texts")


def settings(run):
    from e2e_run import expect, store_files

    run.begin("Settings: the tab from top to bottom")
    folders = run.folders("xtream")
    run.set_faults([])
    store = os.path.dirname(next(p for p in store_files(folders) if os.path.basename(p).startswith("profiles.")))
    # Earlier steps may have locked Settings behind the PIN or chosen a language.
    reset_settings(store)
    run.launch(folders, "settings")
    run.wait_state(lambda s: s["session"] == "Ready", "the settings session never became ready", 60)
    # The bottom bar of a narrow window: Home, Live TV, Movies, Series and Settings.
    run.resize(600, 800)
    run.tap("bar_4", "the bottom bar never showed Settings")
    run.wait_state(lambda s: s["section"] == SETTINGS and s["pages"] == ["HomeScreen"],
                   "choosing Settings in the bottom bar did not open the Settings section")
    # Built on its first visit, which takes a while in a debug build on a busy machine.
    run.wait_item("interfaceLanguageTile", "the Settings tab never showed its rows", timeout=60)
    expect_texts(run, "en")
    shot(run, "settings-compact")
    run.resize(WIDTH, HEIGHT)
    expect(run.item("extendedRail").get("found"), "a wide window shows no extended rail beside Settings")
    rest_pointer(run)
    shot(run, "settings")
    scroll_into_view(run, "disclaimer", down=True, to_end=True)
    rest_pointer(run)
    shot(run, "settings-bottom")

    run.begin("the licence page lists every licence with its text")
    tap_row(run, "licencesTile", down=True)
    run.wait_page("LicencesScreen")
    run.wait_state(lambda s: (list_count(s, "licenceList") or 0) > 0, "the licence page lists no licences")
    labels, bodies = run.items("licenceLabel"), run.items("licenceText")
    expect(labels and bodies, "the licence page shows no licence entry")
    expect(all(entry.get("text", "").strip() for entry in labels + bodies),
           "a licence entry in view has no name or no text")
    shot(run, "licences")
    run.keys("Escape")
    back_on_settings(run, "Escape did not close the licence page")

    run.begin("the diagnostics page shows this session's log")
    tap_row(run, "diagnosticsTile", down=True)
    run.wait_page("DiagnosticsScreen")
    run.wait_state(lambda s: (list_count(s, "diagnosticsList") or 0) > 0, "the diagnostics page shows no log entries")
    messages = [entry.get("text", "") for entry in run.items("entryMessage")]
    log = run.log_text()
    expect(any(m and m in log for m in messages),
           f"no entry of the diagnostics page is in this session's log: {messages[:3]}")
    shot(run, "diagnostics")
    run.keys("Escape")
    back_on_settings(run, "Escape did not close the diagnostics page")

    run.begin("the audio-language picker searched for a terminology code")
    tap_row(run, "audioLanguageTile")
    open_picker(run)
    every = len(run.items("optionLabel"))
    run.type_text("deu")
    wait_filtered(run, "deu", "ger", every)
    shot(run, "settings-language")
    run.keys("Escape")
    run.wait_state(lambda s: not s["popups"], "Escape did not close the audio-language picker")
    expect(stored(store).get("audio_language") is None, "cancelling the picker changed the audio language")

    run.begin("the interface in German, chosen from Settings")
    choose_interface_language(run, store, "deutsch", "de")
    rest_pointer(run)
    shot(run, "settings-de")

    run.begin("the interface in Arabic: mirrored")
    choose_interface_language(run, store, "arabic", "ar")
    rail, window = run.item("extendedRail"), run.state()["window"]
    expect(rail.get("found") and rail["x"] > window["width"] / 2, f"the rail is not on the right in Arabic: {rail}")
    rest_pointer(run)
    shot(run, "settings-ar")

    # Back to the system's language for whatever runs next.
    choose_interface_language(run, store, None, None)
    run.close_app()


def choose_interface_language(run, store, typed, code):
    """On the Settings section: opens the interface-language picker, searches for the typed name and
    takes the first row (with nothing typed, the first row is Match system), then waits until the
    choice is stored and the page speaks that language."""
    from e2e_run import expect_focus

    tap_row(run, "interfaceLanguageTile")
    open_picker(run)
    if typed:
        every = len(run.items("optionLabel"))
        run.type_text(typed)
        wait_filtered(run, typed, code, every)
    else:
        expect_focus(run, "pickerSearch", "the interface-language picker")
    run.keys("Return")
    run.wait_state(lambda s: not s["popups"], f"Return did not close the picker after {typed or 'nothing'}")
    run.wait_for(lambda: stored(store).get("locale") == code, 10,
                 f"choosing {typed or 'Match system'} stored {stored(store).get('locale')!r}")
    # Match system is English here: the run starts the application with en_US.
    expect_texts(run, code or "en")


def open_picker(run):
    """Waits for the picker dialog a tile opened, with the keyboard in its search box."""
    run.wait_state(lambda s: any(p["type"] == "PickerDialog" and p["opened"] for p in s["popups"])
                   and s["focus"].get("named") == "pickerSearch",
                   "the tile opened no picker with the keyboard in its search box")
    run.wait_item("pickerList", "the picker's list never came")


def wait_filtered(run, typed, value, every):
    """Waits until the picker lists only what the typed text matches, with that option first."""
    def filtered():
        box = run.item("pickerSearch")
        option = run.item(f"option_{value}")
        rows = run.items("optionRadio")
        return (box.get("text") == typed and option.get("found") and 0 < len(rows) < every
                and abs(option["y"] - run.item("pickerList")["y"]) < 2)

    run.wait_for(lambda: run.sync() and filtered(), 15,
                 f"typing {typed!r} in the picker did not leave '{value}' first of fewer rows than {every}")


def open_section(run, index):
    """Opens a section of the shell from its rail (the rail follows the language's direction)."""
    run.tap(f"rail_{index}", f"the rail shows no destination {index}")
    run.wait_state(lambda s: s["section"] == index and s["pages"] == ["HomeScreen"],
                   f"section {index} of the rail did not open")


def tap_row(run, name, down=False):
    """Brings a settings row into view with the wheel, then taps it where the probe says it is."""
    scroll_into_view(run, name, down)
    run.tap(name)


def scroll_into_view(run, name, down=False, to_end=False):
    """Turns the mouse wheel over the settings list until the named row lies wholly inside it; with
    to_end, until the list shows its end (the row is the last, above the list's 16 px margin). A row
    off the window is not reported at all: the wheel then turns down or up as told."""
    from e2e_run import StepFailed

    for _ in range(60):
        # The list is still once the sync returns (a moving list keeps it waiting).
        run.sync()
        view, row = run.item("settingsList"), run.item(name)
        if not view.get("found"):
            raise StepFailed("the settings list is missing")
        top, bottom = view["y"], view["y"] + view["height"]
        if row.get("found"):
            row_bottom = row["y"] + row["height"]
            if row["y"] >= top and row_bottom <= bottom and (not to_end or abs(bottom - 16 - row_bottom) <= 1):
                return
            down = row_bottom > bottom or to_end
        run.xdotool("mousemove", "--window", run.window, str(int(view["x"] + view["width"] / 2)),
                    str(int(top + view["height"] / 2)), "click", "--repeat", "3", "--delay", "15",
                    "5" if down else "4")
    where = "to the end of the settings list" if to_end else f"the settings row '{name}' into view"
    raise StepFailed(f"the wheel never brought {where}")


def list_count(state, name):
    """The row count of a list on the top page, by its objectName (None when it is not shown)."""
    return next((v["count"] for v in state.get("lists", []) if v["objectName"] == name), None)


def back_on_settings(run, what):
    run.wait_state(lambda s: s["pages"] == ["HomeScreen"] and s["section"] == SETTINGS, what)
    run.wait_item("settingsList", what)


def rest_pointer(run):
    """Moves the pointer to the empty margin beside the settings column, so no row shows hover."""
    view, column = run.item("settingsList"), run.item("settingsColumn")
    x = (view["x"] + column["x"]) / 2
    run.xdotool("mousemove", "--window", run.window, str(int(x)), str(int(view["y"] + view["height"] - 10)))
    run.sync()


@functools.lru_cache
def texts(code):
    with open(os.path.join(TEXTS, f"{code}.json"), encoding="utf-8") as f:
        return json.load(f)


def expect_texts(run, code):
    """The Settings rows are labelled in the language's own words."""
    from e2e_run import expect

    wanted = texts(code)["settings.interfaceLanguage"]
    shown = run.item("interfaceLanguageTile").get("text")
    expect(shown == wanted, f"the interface-language row reads {shown!r}, not the {code} {wanted!r}")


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
