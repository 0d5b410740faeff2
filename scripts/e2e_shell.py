"""The home shell as a new user meets it after connecting to the demo panel: the bottom bar, the
narrow rail and the extended rail by window width, the viewer switcher, and Settings locked behind
the parental PIN. Screenshots: shell-compact.png, shell-medium.png, shell-expanded.png,
viewer-switcher.png, viewers-screen.png, viewer-dialog.png, viewers-screen-two.png, shell-compact-ar.png, shell-expanded-ar.png,
parental-pin.png, parental-pin-wrong.png, parental-pin-accepted.png. Called from e2e_run.scenario()."""

import base64
import gzip
import hashlib
import json
import os
import subprocess

PIN = "2468"


def popup_open(state, kind):
    return any(p["type"] == kind and p["opened"] for p in state["popups"])


def shell(run):
    from e2e_run import expect, expect_focus, store_files

    run.begin("the home shell: bar, narrow rail and extended rail by window width")
    folders = run.folders("xtream")
    run.set_faults([])
    run.launch(folders, "shell")
    run.wait_state(lambda s: s["session"] == "Ready" and s["pages"] == ["HomeScreen"], "the shell never came")
    for name, width, height, frame in (("compact", 600, 800, "bottomBar"), ("medium", 900, 700, "narrowRail"),
                                       ("expanded", 1400, 900, "extendedRail")):
        resize(run, width, height)
        run.wait_item(frame, f"the {name} window shows no {frame}")
        shot(run, f"shell-{name}")

    run.begin("the viewer switcher opens from the rail header; Manage viewers opens the viewers page")
    run.tap("railHeader")
    run.wait_state(lambda s: popup_open(s, "ViewerSwitcher"), "the rail header did not open the viewer switcher")
    shot(run, "viewer-switcher")
    # The keyboard starts on the first viewer; the row below it is "Manage viewers".
    run.keys("Down")
    expect_focus(run, "manageViewers", "Down in the viewer switcher")
    run.keys("Return")
    run.wait_page("ViewersScreen")
    expect(run.state()["rows"] == 1, "the viewers page does not list the one viewer")
    shot(run, "viewers-screen")
    # Down from the only viewer reaches "Add a viewer"; the dialog's name field takes the name.
    run.keys("Down")
    expect_focus(run, "addViewer", "Down on the viewers page")
    run.keys("Return")
    run.wait_state(lambda s: popup_open(s, "ViewerDialog"), "Add a viewer opened no dialog")
    expect_focus(run, "viewerNameField", "the viewer dialog")
    shot(run, "viewer-dialog")
    run.type_text("Ada")
    run.keys("Return")
    run.wait_state(lambda s: not s["popups"] and s["rows"] == 2, "Return in the viewer dialog did not save Ada")
    expect(any(i.get("text") == "Ada" for i in run.items("viewerLabel")), "the viewers page does not show Ada")
    shot(run, "viewers-screen-two")
    run.keys("Escape")
    run.wait_page("HomeScreen")
    expect(run.state()["section"] == 0, "the shell did not come back on Home")
    run.keys("Escape")
    home = run.state()
    expect(home["pages"] == ["HomeScreen"] and home["section"] == 0 and not home["popups"],
           f"Escape on the shell's Home section changed the screen: {home}")
    run.close_app()

    run.begin("the shell right to left in ar: the rail on the right")
    run.launch(folders, "shell-ar", lang="ar_EG.UTF-8")
    run.wait_state(lambda s: s["session"] == "Ready" and s["pages"] == ["HomeScreen"], "the ar shell never came")
    for name, width, height, frame in (("compact", 600, 800, "bottomBar"), ("expanded", 1400, 900, "extendedRail")):
        resize(run, width, height)
        shown = run.wait_item(frame, f"the ar {name} window shows no {frame}")
        shot(run, f"shell-{name}-ar")
    expect(shown["x"] > 1400 / 2, f"the ar rail is not on the right: {shown}")
    run.close_app()

    run.begin("Settings locked by the PIN: choosing Settings asks for it")
    store = os.path.dirname(next(p for p in store_files(folders) if os.path.basename(p).startswith("profiles.")))
    lock_settings(store)
    run.launch(folders, "shell-locked")
    run.wait_state(lambda s: s["session"] == "Ready" and s["pages"] == ["HomeScreen"], "the locked shell never came")
    resize(run, 900, 700)
    run.tap("rail_4")
    run.wait_state(lambda s: popup_open(s, "PinDialog"), "choosing Settings did not ask for the PIN")
    shot(run, "parental-pin")
    run.keys("Escape")
    closed = run.wait_state(lambda s: not s["popups"], "Escape did not close the PIN dialog")
    expect(closed["section"] != 4, "Settings opened without the PIN")
    run.tap("rail_4")
    run.wait_state(lambda s: popup_open(s, "PinDialog"), "choosing Settings again did not ask for the PIN")
    expect_focus(run, "pinField", "the PIN dialog")
    run.type_text("1" + PIN)
    run.keys("Return")
    expect(run.item("pinError").get("found") and run.item("pinError").get("text"), "a wrong PIN was not refused")
    expect(popup_open(run.state(), "PinDialog"), "a wrong PIN closed the dialog")
    shot(run, "parental-pin-wrong")
    run.type_text(PIN)
    run.keys("Return")
    run.wait_state(lambda s: not s["popups"] and s["section"] == 4, "the right PIN did not open Settings")
    shot(run, "parental-pin-accepted")
    run.close_app()


def resize(run, width, height):
    run.resize(width, height)


def shot(run, name):
    """The application's window alone, whatever its size."""
    path = os.path.join(run.shots, f"{name}.png")
    subprocess.run(["import", "-window", str(run.window), path], env=run.xenv(), check=True,
                   capture_output=True)
    return path


def lock_settings(store):
    """Writes the settings document as the parental screen would: a PIN and the Settings lock."""
    salt = base64.urlsafe_b64encode(os.urandom(8)).decode()
    digest = hashlib.sha256(f"{salt}:{PIN}".encode()).digest()
    for _ in range(64000 - 1):
        digest = hashlib.sha256(digest).digest()
    path = os.path.join(store, "settings.json")
    settings = {}
    if os.path.exists(path):
        with open(path, "rb") as f:
            settings = json.loads(gzip.decompress(f.read()))
    settings["parental"] = {"pin": {"salt": salt, "hash": base64.urlsafe_b64encode(digest).decode()},
                            "lock_flagged": False, "lock_settings": True}
    with open(path, "wb") as f:
        f.write(gzip.compress(json.dumps(settings).encode()))
