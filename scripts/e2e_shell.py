"""The home shell as a new user meets it after connecting to the demo panel: the bottom bar, the
narrow rail and the extended rail by window width, the viewer switcher, and Settings locked behind
the parental PIN. Screenshots: shell-compact.png, shell-medium.png, shell-expanded.png,
viewer-switcher.png, parental-pin.png. Called from e2e_run.scenario()."""

import base64
import gzip
import hashlib
import json
import os
import subprocess
import time

PIN = "2468"


def shell(run):
    from e2e_run import store_files

    run.begin("the home shell: bar, narrow rail and extended rail by window width")
    folders = run.folders("xtream")
    run.set_faults([])
    run.launch(folders, "shell")
    run.wait_log(r"session: phase Ready", what="the shell's session never became ready")
    for name, width, height in (("compact", 600, 800), ("medium", 900, 700), ("expanded", 1400, 900)):
        resize(run, width, height)
        shot(run, f"shell-{name}")

    run.begin("the viewer switcher opens from the rail header")
    click(run, 40, 40)
    run.settle()
    shot(run, "viewer-switcher")
    run.keys("Escape")
    run.settle()
    run.close_app()

    run.begin("Settings locked by the PIN: choosing Settings asks for it")
    store = os.path.dirname(next(p for p in store_files(folders) if os.path.basename(p).startswith("profiles.")))
    lock_settings(store)
    run.launch(folders, "shell-locked")
    run.wait_log(r"session: phase Ready", what="the locked shell's session never became ready")
    resize(run, 900, 700)
    # The narrow rail: the header, then Home, Live TV, Movies, Series and Settings, 72 apart.
    click(run, 44, 84 + 4 * 72 + 32)
    run.settle()
    shot(run, "parental-pin")
    run.xdotool("type", "--delay", "40", PIN)
    run.keys("Return")
    run.settle()
    shot(run, "parental-pin-accepted")
    run.close_app()


def resize(run, width, height):
    run.xdotool("windowsize", "--sync", run.window, str(width), str(height))
    time.sleep(0.3)
    run.settle()


def click(run, x, y):
    run.xdotool("mousemove", "--window", run.window, str(x), str(y), "click", "1")
    time.sleep(0.1)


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
