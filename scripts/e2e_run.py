#!/usr/bin/env python3
"""Drives the real application under a private Xvfb against the fake panel, with the keyboard only,
as a new user would: first start, pasting an Xtream API link, connecting, a restart that reconnects,
the failure view and the playlists screen, adding a playlist with a wrong password, an M3U link, the
form in German and Arabic, and the failure view and the playlists screen right to left in Arabic.

Each step is checked by the application's log (phase lines), the panel's request log and the store
folder; a screenshot of each step goes to the artifacts folder. Called by scripts/e2e."""

import argparse
import ctypes
import gzip
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

import e2e_detail
import e2e_dashboard
import e2e_desktop
import e2e_live
import e2e_media
import e2e_settings
import e2e_shell
import e2e_xmltv

WIDTH, HEIGHT = 1280, 800
# Room for the widest window a step sets (the shell's 1400 by 900); screenshots take the window.
SCREEN = (1400, 900)
WINDOW_TITLE = "Talvero Ondril"
# Sign-ins answer after a moment so the busy form and the connecting page stay long enough to be
# photographed; the delay is the panel's, so the checks never depend on it.
SIGN_IN_DELAY_MS = 3000


class StepFailed(Exception):
    pass


class Probe:
    """The application's test probe: one request line, one JSON answer line, over the local socket
    that ONDRIL_TEST_PROBE names. Requests: sync, state, item NAME, items NAME."""

    def __init__(self, path):
        self.path = path
        self.sock = None
        self.buffer = b""

    def connect(self):
        """Connects once the application's log says the probe listens."""
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.connect(self.path)
        except OSError as error:
            sock.close()
            raise StepFailed(f"the application's test probe does not answer on {self.path}: {error}")
        self.sock = sock

    def ask(self, request, timeout=60):
        self.sock.settimeout(timeout)
        try:
            self.sock.sendall(request.encode() + b"\n")
            while b"\n" not in self.buffer:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise StepFailed(f"the test probe closed while answering '{request}'")
                self.buffer += chunk
        except socket.timeout:
            raise StepFailed(f"the test probe did not answer '{request}' in {timeout} s")
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def close(self):
        if self.sock:
            self.sock.close()
            self.sock = None


class Run:
    def __init__(self, build, shots, keep):
        self.build = build
        self.shots = shots
        self.keep = keep
        self.work = tempfile.mkdtemp(prefix="ondril-e2e-")
        self.children = []
        self.display = None
        self.panel = None
        self.base = None
        self.app = None
        self.window = None
        self.app_log = None
        self.probe = None
        self.shot_no = 0
        self.step = "start"
        self.warnings = set()

    # ---- processes -------------------------------------------------------------------------

    def spawn(self, args, **kw):
        proc = subprocess.Popen(args, **kw)
        self.children.append(proc)
        return proc

    def stop(self, proc, timeout=5):
        if proc is None or proc.poll() is not None:
            return
        proc.terminate()
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()

    def cleanup(self):
        for proc in reversed(self.children):
            self.stop(proc)
        if not self.keep:
            shutil.rmtree(self.work, ignore_errors=True)

    def start_xvfb(self):
        read_fd, write_fd = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                    "-nolisten", "tcp", "-noreset"], pass_fds=[write_fd], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.time() + 10
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            raise StepFailed("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def start_panel(self):
        scenario = {
            "seed": 2024,
            "accounts": [{"username": "demo", "password": "demo", "state": "active",
                          "max_connections": 2, "message": "Welcome to the Talvero Ondril demo"}],
            "sizes": {"live": 300, "vod": 240, "series": 80,
                      "live_categories": 14, "vod_categories": 10, "series_categories": 8},
            "playlists": [{"path": "/playlist.m3u", "channels": 60}],
            # Films past the first minute, so a film watched partway can be resumed.
            "media": {"film_s": 150},
        }
        path = os.path.join(self.work, "scenario.json")
        with open(path, "w") as f:
            json.dump(scenario, f)
        ready = open(os.path.join(self.work, "panel.ready"), "w+")
        self.panel = self.spawn([os.path.join(self.build, "tools/fake-panel/fake-panel"), "--port", "0",
                                 "--scenario", path], stdout=ready, stderr=subprocess.DEVNULL)
        deadline = time.time() + 20
        while time.time() < deadline:
            ready.seek(0)
            line = ready.readline()
            if line.endswith("\n"):
                self.base = json.loads(line)["base_url"]
                self.set_faults(self.delayed_sign_ins())
                return
            if self.panel.poll() is not None:
                break
            time.sleep(0.05)
        raise StepFailed("the fake panel did not start")

    # ---- the panel -------------------------------------------------------------------------

    def control(self, what, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + "/_control/" + what, data=data,
                                         method="GET" if body is None else "POST")
        with urllib.request.urlopen(request, timeout=5) as answer:
            return json.loads(answer.read() or b"null")

    def set_faults(self, faults):
        self.control("faults", faults)

    @staticmethod
    def delayed_sign_ins():
        return [{"action": "auth", "delay_ms": SIGN_IN_DELAY_MS, "name": "slow sign-in"},
                {"path": "/playlist.m3u", "delay_ms": SIGN_IN_DELAY_MS, "name": "slow playlist"}]

    def requests(self):
        answer = self.control("requests")
        return answer["requests"] if isinstance(answer, dict) else answer

    def sign_ins(self):
        return [r for r in self.requests() if r.get("action") == "auth"]

    def playlist_fetches(self):
        return [r for r in self.requests() if r.get("path") == "/playlist.m3u"]

    # ---- the application -------------------------------------------------------------------

    def folders(self, name):
        root = os.path.join(self.work, name)
        env = {}
        for key in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            env[key] = os.path.join(root, key.split("_")[1].lower())
            os.makedirs(env[key], exist_ok=True)
        return env

    def launch(self, folders, label, lang="en_US.UTF-8", args=()):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG"))}
        env.update(folders)
        # A fresh Debian has no en_US.UTF-8 (only C.UTF-8); Qt reads the language from the
        # variable's name all the same, and the C library falls back to "C".
        env.update({
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "LC_ALL": lang,
            "XDG_RUNTIME_DIR": os.path.join(self.work, "runtime"),
            # The debug build's leak report at exit is noise here; the sanitizer tests cover leaks.
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        probe_path = os.path.join(self.work, f"probe-{label}.sock")
        env["ONDRIL_TEST_PROBE"] = probe_path
        self.collect_warnings()
        self.app_log = os.path.join(self.work, f"app-{label}.log")
        log = open(self.app_log, "w")
        self.app_env = env
        self.app = self.spawn([os.path.join(self.build, "src/app/ondril"), *args], env=env,
                              stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.window = self.wait_for(self.find_window, 30, "the main window did not appear")
        # Without a window manager nothing gives the window the keyboard: take it as a desktop would.
        # The pointer goes to the bottom edge so no hover look shows in the screenshots.
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("mousemove", str(WIDTH // 2), str(HEIGHT - 1))
        self.wait_log(r"probe: listening on " + re.escape(probe_path), what="the test probe never listened")
        self.probe = Probe(probe_path)
        self.probe.connect()
        self.sync()

    def find_window(self):
        if self.app.poll() is not None:
            raise StepFailed(f"the application exited with code {self.app.returncode}")
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{WINDOW_TITLE}$"],
                             env=self.xenv(), capture_output=True, text=True).stdout.split()
        return out[0] if out else None

    def close_app(self):
        """Closes the window as the window manager's close button does, and waits for the exit."""
        if self.probe:
            self.probe.close()
            self.probe = None
        send_delete_window(self.display, int(self.window))
        try:
            code = self.app.wait(20)
        except subprocess.TimeoutExpired:
            raise StepFailed("the application did not quit after its window was closed")
        if code != 0:
            raise StepFailed(f"the application quit with code {code}")
        self.app = None
        self.window = None

    def collect_warnings(self):
        """Keeps the QML warnings of the last run (binding loops, missing types) for the summary."""
        if self.app_log and os.path.exists(self.app_log):
            for line in self.log_text().splitlines():
                if "[WARN] qt: qrc:/" in line:
                    self.warnings.add(line.split("] qt: ", 1)[1])

    def log_text(self):
        with open(self.app_log, errors="replace") as f:
            return f.read()

    def wait_log(self, pattern, timeout=30, what=None):
        regex = re.compile(pattern)

        def seen():
            if self.app is not None and self.app.poll() is not None:
                raise StepFailed(f"the application exited with code {self.app.returncode}")
            return regex.search(self.log_text())

        return self.wait_for(seen, timeout, what or f"the log never said /{pattern}/")

    def phases(self):
        return re.findall(r"\] session: phase (\w+)", self.log_text())

    # ---- X ---------------------------------------------------------------------------------

    def xenv(self):
        return dict(os.environ, DISPLAY=self.display)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.xenv(), check=True, capture_output=True)

    def keys(self, *keys):
        """Presses each key as a user would, the next once the application has handled the last."""
        for key in keys:
            self.xdotool("key", "--clearmodifiers", key)
            self.sync()

    def type_text(self, text):
        self.xdotool("type", "--delay", "20", text)
        self.sync()

    def paste(self, text):
        """Puts the text on the clipboard as another program would, presses ctrl+v and waits until
        the application has taken it: xclip serves the one request of a paste, then exits."""
        said = os.path.join(self.work, "xclip.out")
        with open(said, "w") as out:
            owner = self.spawn(["xclip", "-selection", "clipboard", "-verbose", "-quiet", "-loops", "1", "-i"],
                               env=self.xenv(), stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT)
        owner.stdin.write(text.encode())
        owner.stdin.close()

        def owns():
            if owner.poll() is not None:
                raise StepFailed("xclip ended before it took the clipboard")
            with open(said) as f:
                return "selection request" in f.read()

        # xclip says it waits for requests once it owns the clipboard.
        self.wait_for(owns, 10, "xclip never took the clipboard")
        self.keys("ctrl+v")
        try:
            owner.wait(10)
        except subprocess.TimeoutExpired:
            self.stop(owner)
            raise StepFailed("the application never asked for the pasted text")
        self.sync()

    # ---- the test probe --------------------------------------------------------------------

    def sync(self, timeout=30):
        """Returns once the application has handled the input sent so far, every transition, popup
        animation and page change has finished, and a frame has been drawn after that."""
        answer = self.probe.ask(f"sync {int(timeout * 1000)}", timeout + 10)
        if not answer.get("ok"):
            raise StepFailed(f"the application never settled in {timeout} s: still busy with {answer.get('busy')}")
        return answer

    def state(self):
        """The page stack, the focused item, open popups, the session's and the player's phase, and
        the row count of the list in use (see TestProbe in src/app)."""
        return self.probe.ask("state")

    def item(self, name):
        """The item with this objectName (the first visible one): its window rectangle, visible,
        enabled, opacity (with its parents') and text when it has one; found is false without it."""
        return self.probe.ask(f"item {name}")

    def items(self, name):
        """Every visible item with this objectName, top to bottom."""
        return self.probe.ask(f"items {name}")["items"]

    def wait_state(self, check, what, timeout=30, settled=True):
        """Waits until check(state) is true; returns that state. settled=False looks without
        waiting for the scene to settle first: for a passing state such as the connecting screen."""
        last = {}

        def seen():
            nonlocal last
            if self.app is not None and self.app.poll() is not None:
                raise StepFailed(f"the application exited with code {self.app.returncode}")
            if settled:
                self.sync()
            last = self.state()
            return last if check(last) else None

        try:
            return self.wait_for(seen, timeout, what)
        except StepFailed:
            raise StepFailed(f"{what} (last state: {json.dumps(last)})")

    def wait_page(self, page, timeout=30):
        """Waits until the top page (or first screen) is of this QML type."""
        return self.wait_state(lambda s: s["pages"] and s["pages"][-1] == page, f"the {page} page never came", timeout)

    def wait_item(self, name, what=None, timeout=30, enabled=True):
        """Waits until the item is visible, enabled (unless told otherwise: a spinner in a busy
        button is not), fully opaque and in the same place as one settled frame before (not
        sliding or fading in); returns it."""
        last = None

        def ready():
            nonlocal last
            self.sync()
            now = self.item(name)
            # A control the user acts on is fully shown; a busy look inside a disabled one is dimmed.
            shown = now.get("opacity", 0) > (0.99 if enabled else 0.2)
            if not (now.get("found") and now["visible"] and (now["enabled"] or not enabled) and shown
                    and now["width"] > 0 and now["height"] > 0):
                last = None
                return None
            place = (now["x"], now["y"], now["width"], now["height"])
            if last == place:
                return now
            last = place
            return None

        return self.wait_for(ready, timeout, what or f"the control '{name}' never became ready")

    def wait_shown(self, name, what=None, timeout=30):
        """Waits until the item shows at all, without waiting for the scene to settle: for a
        passing look such as a busy spinner."""
        return self.wait_for(lambda: (lambda i: i if i.get("found") and i["visible"] else None)(self.item(name)),
                             timeout, what or f"'{name}' never showed")

    def tap(self, name, what=None, index=None):
        """Clicks the middle of the named control, once it is ready, as a user's pointer would."""
        if index is None:
            target = self.wait_item(name, what)
        else:
            self.wait_item(name, what)
            found = self.items(name)
            if index >= len(found):
                raise StepFailed(what or f"there is no '{name}' number {index + 1} (saw {len(found)})")
            target = found[index]
        self.click_at(target["x"] + target["width"] / 2, target["y"] + target["height"] / 2)
        return target

    def click_at(self, x, y):
        self.xdotool("mousemove", "--window", self.window, str(int(x)), str(int(y)), "click", "1")
        self.sync()

    def resize(self, width, height):
        """Sizes the window and waits until the application has laid itself out at that size."""
        self.xdotool("windowsize", "--sync", self.window, str(width), str(height))
        self.wait_state(lambda s: s["window"]["width"] == width and s["window"]["height"] == height,
                        f"the window never became {width} by {height}")

    def focus_name(self):
        return self.state()["focus"].get("objectName", "")

    def grab(self):
        """The screen's pixels (RGB bytes)."""
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.xenv(),
                             check=True, capture_output=True).stdout
        # P6 header: magic, width, height, maximum, each followed by one white-space byte.
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            start = at
            while not ppm[at:at + 1].isspace():
                at += 1
            fields.append(ppm[start:at])
        return ppm[at + 1:]

    def shot(self, name):
        self.shot_no += 1
        path = os.path.join(self.shots, f"e2e-{self.shot_no:02d}-{name}.png")
        target = str(self.window) if self.window else "root"
        subprocess.run(["import", "-window", target, path], env=self.xenv(), check=True,
                       capture_output=True, timeout=30)
        return path

    # ---- helpers ---------------------------------------------------------------------------

    @staticmethod
    def wait_for(check, timeout, message):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = check()
            if value:
                return value
            time.sleep(0.05)
        raise StepFailed(message)


    def shoot_connecting_then_ready(self, prefix, what, connected=None):
        """Photographs the connecting screen and then the ready page, each once the probe shows it.
        The panel answers sign-ins after SIGN_IN_DELAY_MS, so the connecting screen stays up."""
        self.wait_state(lambda s: s["session"] == "Connecting" and s["pages"][:1] == ["LoadingView"],
                        f"{what} did not show the connecting screen", settled=False)
        self.shot(f"{prefix}connecting")
        if connected:
            self.wait_log(connected, what=f"{what} never connected")
        self.wait_state(lambda s: s["session"] == "Ready" and s["pages"] == ["HomeScreen"],
                        f"{what} never showed the home screen", 60)
        self.shot(f"{prefix}ready")

    def begin(self, step):
        self.step = step
        print(f"e2e: {step}", flush=True)


def send_delete_window(display, window):
    """Sends WM_DELETE_WINDOW, the polite close request a window manager sends."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x.XOpenDisplay(display.encode())
    if not dpy:
        raise StepFailed(f"cannot open display {display}")
    try:
        event = Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        x.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
        x.XFlush(dpy)
    finally:
        x.XCloseDisplay(dpy)


def store_files(folders):
    found = []
    for root, _, files in os.walk(folders["XDG_DATA_HOME"]):
        found += [os.path.join(root, f) for f in files]
    return found


def saved_profiles(folders):
    """The saved playlists as the store holds them (a gzip JSON list)."""
    for path in store_files(folders):
        if os.path.basename(path).startswith("profiles."):
            with open(path, "rb") as f:
                return json.loads(gzip.decompress(f.read()))
    return []


def expect(condition, message):
    if not condition:
        raise StepFailed(message)


PARTS = {
    "signin": lambda run: signin(run),
    "shell": e2e_shell.shell, "live": e2e_live.live, "media": e2e_media.media, "detail": e2e_detail.detail,
    "settings": e2e_settings.settings, "dashboard": e2e_dashboard.dashboard, "desktop": e2e_desktop.desktop,
    "xmltv": e2e_xmltv.xmltv,
}


def first_connection(run):
    """Only a saved playlist and its first connection: what the later parts start from."""
    run.begin("a saved playlist to start from")
    xtream = run.folders("xtream")
    run.set_faults([])
    run.launch(xtream, "first")
    run.wait_page("firstRunForm")
    port = run.base.rsplit(":", 1)[1]
    run.paste(f"http://127.0.0.1:{port}/player_api.php?username=demo&password=demo")
    run.keys("Return")
    run.wait_state(lambda s: s["session"] == "Ready", "the session never became ready", 60)
    run.close_app()


def field(run, name):
    found = run.item(name)
    expect(found.get("found"), f"the form shows no {name}")
    return found


def expect_focus(run, name, what):
    focus = run.state()["focus"]
    expect(focus.get("named") == name, f"{what}: the keyboard is on {focus}, not on {name}")


def signin(run):
    # "Starting up" lasts only while the store opens, which ends before the first frame on a new
    # folder; the log shows the root went from starting straight to the form.
    run.begin("first start: the first-run form")
    xtream = run.folders("xtream")
    run.launch(xtream, "first")
    run.wait_page("firstRunForm")
    expect(run.phases() == ["NeedsProfile"], f"unexpected phases before the form: {run.phases()}")
    expect_focus(run, "serverField", "the first-run form")
    run.shot("first-run-form")

    run.begin("Enter on the empty form marks the fields and sends nothing")
    run.keys("Return")
    for name in ("serverError", "usernameError", "passwordError"):
        expect(field(run, name).get("error"), f"Enter on the empty form did not mark {name}")
    run.shot("form-field-errors")
    expect(not run.sign_ins(), "an empty form sent a sign-in")

    run.begin("paste the Xtream API link; the credentials move into their fields; Enter connects")
    port = run.base.rsplit(":", 1)[1]
    run.paste(f"http://127.0.0.1:{port}/player_api.php?username=demo&password=demo")
    expect(field(run, "serverField")["text"] == f"http://127.0.0.1:{port}",
           f"the pasted link did not leave the server in its field: {field(run, 'serverField').get('text')!r}")
    expect(field(run, "usernameField")["text"] == "demo", "the pasted link's user name did not reach its field")
    expect(field(run, "passwordField")["text"] == "demo", "the pasted link's password did not reach its field")
    run.shot("api-link-pasted")
    run.keys("Return")
    run.wait_for(lambda: run.control("stats").get("api_in_flight", 0) >= 1, 10,
                 "Enter sent no sign-in: the pasted link's credentials did not reach their fields")
    run.wait_shown("connectSpinner", "the connect button never showed it was busy")
    run.shot("form-busy")

    run.begin("Connecting to …, then ready")
    run.shoot_connecting_then_ready("", "the session", connected=r"session: connected to ")
    expect(run.phases() == ["NeedsProfile", "Connecting", "Ready"], f"the first connection went through {run.phases()}")
    signs = run.sign_ins()
    expect(len(signs) == 2, f"expected the form's test sign-in and the session's, saw {len(signs)}")
    expect(all(r["credentials"] == "ok" for r in signs), "a sign-in was sent with wrong credentials")
    expect(all("/player_api.php" == r["path"] for r in signs), "the sign-in went to an unexpected path")
    saved = saved_profiles(xtream)
    expect(len(saved) == 1, f"expected one saved playlist, the store holds {len(saved)}")
    expect(saved[0]["kind"] == "xtream" and saved[0]["baseUrl"] == run.base and saved[0]["username"] == "demo",
           f"the saved playlist is not the pasted link's: {saved[0]}")
    expect(saved[0]["password"] not in ("", "demo"), "the password was stored in the clear")

    run.begin("quit and start again: reconnects without the form")
    run.close_app()
    run.launch(xtream, "restart")
    run.shoot_connecting_then_ready("restart-", "the restart")
    expect(run.phases() == ["Connecting", "Ready"], f"the restart went through {run.phases()}")
    expect(len(run.sign_ins()) == 3, "the restart did not sign in exactly once")

    run.begin("a server failure: the failure view, then the playlists screen by keyboard")
    run.close_app()
    run.set_faults([{"action": "auth", "status": 503, "name": "panel down"}])
    run.launch(xtream, "failure")
    run.wait_page("FailureView")
    run.wait_log(r"session: connection failed", what="the failure never showed")
    expect("503" in run.log_text(), "the failure was not the panel's 503")
    run.shot("failure-view")
    # Tab to "Try again", Tab to "Playlists", Space opens the playlists screen.
    run.keys("Tab", "Tab")
    expect_focus(run, "secondaryButton", "Tab twice on the failure view")
    run.keys("space")
    run.wait_page("ProfilesScreen")
    run.shot("playlists-screen")

    run.begin("edit the playlist from its menu; Escape goes back")
    profile = saved_profiles(xtream)[0]["id"]
    run.keys("Tab")
    expect_focus(run, f"menu_{profile}", "Tab on the playlists screen")
    run.keys("space")
    run.wait_state(lambda s: any(p["opened"] for p in s["popups"]), "the playlist's menu did not open")
    run.keys("Down", "Return")
    run.wait_page("PlaylistFormScreen")
    expect(field(run, "usernameField")["text"] == "demo", "the edit form does not show the playlist's user name")
    run.shot("edit-form")
    run.keys("Escape")
    run.wait_page("ProfilesScreen")

    run.begin("add a playlist from the playlists screen: a wrong password is refused and nothing is saved")
    run.set_faults(run.delayed_sign_ins())
    phases = run.phases()
    # From the first card: its menu, then the add button.
    run.keys("Tab", "Tab")
    expect_focus(run, "addPlaylistButton", "Tab twice on the playlists screen")
    run.keys("space")
    run.wait_page("PlaylistFormScreen")
    expect(field(run, "usernameField")["text"] == "", "the add form is not empty")
    run.shot("add-form")
    expect_focus(run, "serverField", "the add form")
    run.type_text(run.base)
    run.keys("Tab")
    run.type_text("demo")
    run.keys("Tab")
    run.type_text("wrong")
    expect(field(run, "passwordField")["text"] == "wrong", "the typed password did not reach its field")
    run.keys("Return")
    run.wait_for(lambda: any(r["credentials"] == "bad" for r in run.sign_ins()), 10,
                 "Enter in the password field sent no sign-in")
    run.wait_item("failureNote", "the refused sign-in showed no failure on the form")
    run.shot("add-form-refused")
    expect(len(saved_profiles(xtream)) == 1, "a refused playlist was saved")
    expect(run.phases() == phases, f"a refused test changed the session: {run.phases()[len(phases):]}")
    expect(run.state()["pages"][-1] == "PlaylistFormScreen", "a refused playlist closed the form")
    run.close_app()

    run.begin("a fresh folder: an M3U link works the same way")
    m3u = run.folders("m3u")
    run.launch(m3u, "m3u")
    run.wait_page("firstRunForm")
    before = len(run.playlist_fetches())
    # From the link field, Shift+Tab reaches "M3U link" in the kind selector; Space picks it.
    run.keys("shift+Tab", "space", "Tab")
    run.wait_item("m3uNote", "choosing M3U link did not switch the form")
    expect_focus(run, "serverField", "Tab after choosing M3U link")
    run.shot("m3u-form")
    run.paste(f"http://127.0.0.1:{port}/playlist.m3u")
    expect(field(run, "serverField")["text"] == f"http://127.0.0.1:{port}/playlist.m3u", "the pasted M3U link is not in its field")
    run.keys("Return")
    run.shoot_connecting_then_ready("m3u-", "the M3U playlist")
    fetched = run.playlist_fetches()[before:]
    expect(len(fetched) == 2, f"expected the form's test and the session's fetch of the link, saw {len(fetched)}")
    expect(all(r["status"] == 200 for r in fetched), "a fetch of the M3U link failed")
    run.close_app()

    for lang, code in (("de_DE.UTF-8", "de"), ("ar_EG.UTF-8", "ar")):
        run.begin(f"the first-run form in {code}")
        run.launch(run.folders(f"lang-{code}"), code, lang=lang)
        run.wait_page("firstRunForm")
        title = field(run, "formHeading").get("text", "")
        expect(title and title != "Add your playlist", f"the form's title is not translated into {code}: {title!r}")
        run.shot(f"first-run-form-{code}")
        run.keys("Return")
        expect(field(run, "serverError").get("error"), f"Enter on the empty {code} form did not mark the server")
        run.shot(f"form-field-errors-{code}")
        run.close_app()

    run.begin("right to left: the failure view and the playlists screen in ar")
    run.set_faults([{"action": "auth", "status": 503, "name": "panel down"}])
    run.launch(xtream, "ar-failure", lang="ar_EG.UTF-8")
    run.wait_page("FailureView")
    run.wait_log(r"session: connection failed", what="the failure never showed")
    retry, other = field(run, "retryButton"), field(run, "secondaryButton")
    expect(other["x"] < retry["x"], "the failure view's buttons are not mirrored right to left")
    run.shot("failure-view-ar")
    run.keys("Tab", "Tab")
    expect_focus(run, "secondaryButton", "Tab twice on the ar failure view")
    run.keys("space")
    run.wait_page("ProfilesScreen")
    run.shot("playlists-screen-ar")
    run.close_app()



def scenario(run):
    for part in PARTS.values():
        part(run)


def main():
    # The parts import this file as e2e_run: let them share this copy, so a StepFailed they raise is
    # the one caught below.
    sys.modules.setdefault("e2e_run", sys.modules[__name__])
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder with the logs")
    parser.add_argument("--only", help="run only these parts (comma-separated: " + ",".join(PARTS) +
                        ") after a first connection; for working on one part")
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    for old in os.listdir(args.shots):
        if old.startswith("e2e-") and old.endswith(".png"):
            os.remove(os.path.join(args.shots, old))

    run = Run(os.path.abspath(args.build), os.path.abspath(args.shots), args.keep)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    started = time.time()
    try:
        run.start_xvfb()
        run.start_panel()
        if args.only:
            names = args.only.split(",")
            if names[0] != "signin":
                first_connection(run)
            for name in names:
                PARTS[name](run)
        else:
            scenario(run)
        run.collect_warnings()
        for warning in sorted(run.warnings):
            print(f"e2e: QML warning: {warning}")
        print(f"e2e: passed in {time.time() - started:.0f} s; screenshots in {args.shots}")
        return 0
    except StepFailed as failure:
        print(f"e2e: FAILED at step '{run.step}': {failure}", file=sys.stderr)
        if run.display:
            try:
                print(f"e2e: screenshot of the failing state: {run.shot('FAILED')}", file=sys.stderr)
            except Exception:
                pass
        if run.app_log and os.path.exists(run.app_log):
            print("e2e: last lines of the application's log:", file=sys.stderr)
            print("\n".join(run.log_text().splitlines()[-30:]), file=sys.stderr)
        return 1
    finally:
        run.cleanup()
        if args.keep:
            print(f"e2e: logs and store folders kept in {run.work}")


if __name__ == "__main__":
    sys.exit(main())
