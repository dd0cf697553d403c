"""The driver of the end-to-end runs: the backend stand-in, a device (a
virtual X server of its own, a home of its own and the built program), and
the user's hands on it (xdotool: pointer, keys, drags).

What the window shows is read back through the program's UI probe (the
environment variable VANTORO_UI_PROBE, src/app/ui_probe.h): the items on
screen with their object names, texts and accessible names, and where they
are. Every wait polls it against a time budget; a wait that runs out, a
program that ends, or a QML error or warning on its stderr fails the run,
with a screenshot and the last tree saved under the run's directory.
"""
import json
import os
import pathlib
import re
import shutil
import signal
import socket
import subprocess
import threading
import time
import urllib.request

# Lines of the program's stderr that fail the run: QML errors and warnings
# (any "<file>.qml:<line>" message) and the faults named by their text.
FAULT_PATTERNS = [
    re.compile(p)
    for p in (
        r"\.qml:\d+(:\d+)?: ",
        r"TypeError",
        r"ReferenceError",
        r"is not installed",
        r"Invalid attempt to destroy",
        r"Binding loop",
        r"Segmentation fault",
        r"QQmlComponent: Component is not ready",
    )
]


class StepFailed(AssertionError):
    pass


def _run(args, env=None, check=True, timeout=120):
    return subprocess.run(args, env=env, check=check, timeout=timeout, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)


class StandIn:
    """A fresh stand-in with the sample company (devbackend-ctl.sh)."""

    def __init__(self, source_dir, build_dir, state_dir):
        self.ctl = str(pathlib.Path(source_dir) / "tools/devbackend/devbackend-ctl.sh")
        self.server = str(pathlib.Path(build_dir) / "tools/devbackend/vantoro-devbackend")
        self.seed_bin = str(pathlib.Path(build_dir) / "tools/devbackend/vantoro-devbackend-seed")
        self.state = pathlib.Path(state_dir)
        self.env = {}
        self.accounts = {}

    def start(self):
        _run([self.ctl, "stop", str(self.state)], check=False)
        shutil.rmtree(self.state, ignore_errors=True)
        _run([self.ctl, "start", str(self.state), "--bin", self.server], timeout=180)
        _run([self.ctl, "seed", str(self.state), "--bin", self.seed_bin], timeout=180)
        for line in (self.state / "env").read_text().splitlines():
            if "=" in line:
                key, value = line.split("=", 1)
                self.env[key] = value
        self.accounts = parse_accounts((self.state / "accounts").read_text())

    def stop(self):
        _run([self.ctl, "stop", str(self.state)], check=False)

    def as_operator(self, method, path, body=None):
        """A request of the platform operator to the stand-in's REST or
        function paths, as the operator's own tools make it; the decoded
        answer (None when it has no body)."""
        def call(method, path, body, token=None):
            url = self.env["VANTORO_BACKEND_URL"] + path
            key = self.env["VANTORO_BACKEND_PUBLISHABLE_KEY"]
            request = urllib.request.Request(url, method=method,
                                             data=None if body is None else json.dumps(body).encode("utf-8"))
            request.add_header("apikey", key)
            request.add_header("Authorization", "Bearer " + (token or key))
            request.add_header("Content-Type", "application/json")
            with urllib.request.urlopen(request, timeout=30) as answer:
                text = answer.read().decode("utf-8")
                return json.loads(text) if text else None

        email = self.env["VANTORO_OPERATOR_EMAIL"]
        password = self.env["VANTORO_DEVBACKEND_OPERATOR_PASSWORD"]
        auth_email = call("POST", "/functions/v1/provision-user", {"email": email, "password": password})["authEmail"]
        token = call("POST", "/auth/v1/token?grant_type=password",
                     {"email": auth_email, "password": password})["access_token"]
        return call(method, path, body, token)

    def program_env(self):
        """The settings that point the program at this stand-in."""
        names = ("VANTORO_BACKEND_URL", "VANTORO_BACKEND_PUBLISHABLE_KEY", "VANTORO_OPERATOR_EMAIL",
                 "VANTORO_MAPBOX_TILE_HOST", "VANTORO_MAPBOX_GEOCODING_HOST", "VANTORO_MAPBOX_ACCESS_TOKEN")
        env = {name: self.env[name] for name in names if name in self.env}
        env["VANTORO_TIME_TRACE_BASE_URL"] = env.get("VANTORO_BACKEND_URL", "")
        env["VANTORO_TIME_API_BASE_URL"] = env.get("VANTORO_BACKEND_URL", "")
        return env


def parse_accounts(text):
    """The accounts file's KEY=value lines: {"OFFICE": {"EMAIL": ...,
    "PASSWORD": ..., "NAME": ...}, "TECHNICIAN_1": ..., "COMPANY_CODE": ...}."""
    accounts = {}
    for line in text.splitlines():
        key, _, value = line.partition("=")
        if not key.startswith("VANTORO_SEED_"):
            continue
        key = key[len("VANTORO_SEED_"):]
        if key == "COMPANY_CODE":
            accounts[key] = value
            continue
        who, _, field = key.rpartition("_")
        accounts.setdefault(who, {})[field] = value
    return accounts


class Device:
    """One device: an X server without a window manager at `size`, its own
    HOME and XDG folders under `root`, the device's language, and the built
    program started on it."""

    def __init__(self, name, program, root, size, lang, program_env, artifacts):
        self.name = name
        self.program = program
        self.root = pathlib.Path(root)
        self.size = size
        self.lang = lang
        self.program_env = program_env
        self.artifacts = pathlib.Path(artifacts)
        self.xvfb = None
        self.process = None
        self.display = None
        self.faults = []
        self.stderr_lines = []
        self.last_tree = None
        self._stderr_thread = None

    # --- the device -----------------------------------------------------
    def start_display(self):
        read_fd, write_fd = os.pipe()
        width, height = self.size
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise StepFailed(f"{self.name}: the X server did not start")
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise StepFailed(f"{self.name}: the X server did not start")
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()

    def environment(self):
        home = self.root / "home"
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_RUNTIME_DIR": str(self.root / "runtime"),
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
            "LANG": self.lang,
            "LC_ALL": self.lang,
            "LANGUAGE": self.lang.split(".")[0],
            "VANTORO_UPDATE_BASE_URL": "",
            "VANTORO_UI_PROBE": str(self.probe_path()),
        }
        env.update(self.program_env)
        return env

    def probe_path(self):
        return self.root / "runtime" / "probe.sock"

    def start_program(self, cwd=None):
        for folder in ("home", "runtime"):
            (self.root / folder).mkdir(parents=True, exist_ok=True)
        os.chmod(self.root / "runtime", 0o700)
        stderr_log = open(self.artifacts / f"{self.name}-stderr.log", "a", encoding="utf-8")
        self.process = subprocess.Popen([self.program], env=self.environment(), cwd=cwd, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True, errors="replace")

        def follow():
            for line in self.process.stderr:
                stderr_log.write(line)
                stderr_log.flush()
                self.stderr_lines.append(line.rstrip("\n"))
                if any(p.search(line) for p in FAULT_PATTERNS):
                    self.faults.append(line.rstrip("\n"))
            stderr_log.close()

        self._stderr_thread = threading.Thread(target=follow, daemon=True)
        self._stderr_thread.start()

    def stop_program(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        if self._stderr_thread:
            self._stderr_thread.join(timeout=10)
        self.check_health()

    def stop(self):
        try:
            if self.process and self.process.poll() is None:
                self.process.kill()
                self.process.wait(timeout=10)
        finally:
            if self.xvfb:
                self.xvfb.terminate()
                try:
                    self.xvfb.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.xvfb.kill()

    # --- what the screen shows -------------------------------------------
    def tree(self):
        """The windows and their items on screen, or None while the probe
        does not answer yet."""
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
                s.settimeout(10)
                s.connect(str(self.probe_path()))
                s.sendall(b"tree\n")
                data = b""
                while not data.endswith(b"\n"):
                    chunk = s.recv(1 << 16)
                    if not chunk:
                        break
                    data += chunk
        except (OSError, socket.timeout):
            return None
        try:
            self.last_tree = json.loads(data)
        except ValueError:
            return None
        return self.last_tree

    def items(self):
        tree = self.tree()
        if not tree:
            return []
        return [item for window in tree["windows"] for item in window["items"]]

    def check_health(self):
        if self.faults:
            raise StepFailed(f"{self.name}: the program reported:\n  " + "\n  ".join(self.faults[:20]))
        if self.process and self.process.poll() not in (None, 0, -signal.SIGTERM):
            tail = "\n  ".join(self.stderr_lines[-20:])
            raise StepFailed(f"{self.name}: the program ended with {self.process.returncode}:\n  {tail}")

    def screenshot(self, label):
        """The screen as PNG (netpbm) or, without it, as an X window dump."""
        base = self.artifacts / f"{self.name}-{label}"
        try:
            dump = subprocess.run(["xwd", "-root", "-silent", "-display", self.display], check=True,
                                  stdout=subprocess.PIPE, timeout=30).stdout
            try:
                pnm = subprocess.run(["xwdtopnm"], input=dump, check=True, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, timeout=30).stdout
                png = subprocess.run(["pnmtopng"], input=pnm, check=True, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, timeout=30).stdout
                base.with_suffix(".png").write_bytes(png)
            except (OSError, subprocess.SubprocessError):
                base.with_suffix(".xwd").write_bytes(dump)
        except (OSError, subprocess.SubprocessError):
            pass
        if self.last_tree is not None:
            base.with_suffix(".json").write_text(json.dumps(self.last_tree, indent=1, ensure_ascii=False))

    def wait(self, what, predicate, budget):
        """Polls the screen until predicate(items) gives a true value, and
        returns it; fails after `budget` seconds."""
        deadline = time.monotonic() + budget
        while True:
            self.check_health()
            if self.process and self.process.poll() is not None:
                self.check_health()
                raise StepFailed(f"{self.name}: the program ended while waiting for {what}")
            result = predicate(self.items())
            if result:
                return result
            if time.monotonic() > deadline:
                self.screenshot(re.sub(r"[^A-Za-z0-9]+", "_", what)[:60])
                raise StepFailed(f"{self.name}: {what}: not on screen within {budget} s")
            time.sleep(0.15)

    def wait_for(self, budget=20, **match):
        """The first item on screen that matches (see matches())."""
        return self.wait(describe(match), lambda items: find(items, **match), budget)

    def wait_gone(self, budget=20, **match):
        """Until no item matches at two looks in a row (a closing popup
        still takes input while it fades)."""
        seen = {"gone": 0}

        def gone(items):
            seen["gone"] = seen["gone"] + 1 if not find(items, **match) else 0
            return seen["gone"] >= 2

        self.wait("no " + describe(match), gone, budget)

    # --- the user's hands ------------------------------------------------
    def xdotool(self, *args):
        _run(["xdotool", *map(str, args)], env={"DISPLAY": self.display, "PATH": os.environ.get("PATH", "")},
             timeout=30)

    def click(self, item, button=1):
        x, y = centre(item)
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", button)

    def click_on(self, budget=20, **match):
        """Clicks the item once it shows still and whole: at full opacity
        and where it was at the last look (a page that slides or fades in
        takes no clicks)."""
        last = {}

        def settled(items):
            item = find(items, enabled=True, **match)
            if not item or item.get("opacity", 1) < 0.99:
                last.clear()
                return None
            place = (item["x"], item["y"], item["w"], item["h"])
            still = last.get("place") == place
            last["place"] = place
            return item if still else None

        item = self.wait(describe(match), settled, budget)
        self.click(item)
        return item

    def type(self, text):
        self.xdotool("type", "--delay", 25, "--", text)

    def key(self, *keys):
        self.xdotool("key", "--delay", 40, *keys)

    def wheel(self, item, down, steps=1):
        x, y = centre(item)
        self.xdotool("mousemove", "--sync", x, y)
        for _ in range(steps):
            self.xdotool("click", 5 if down else 4)

    def drag(self, item, path, hold=0.0):
        """Presses in the item and moves through path (fractions of its
        width and height), then releases, after holding still for `hold`
        seconds (so that a list takes no flick from it)."""
        points = [(int(item["x"] + fx * item["w"]), int(item["y"] + fy * item["h"])) for fx, fy in path]
        self.xdotool("mousemove", "--sync", *points[0])
        self.xdotool("mousedown", 1)
        for x, y in points[1:]:
            self.xdotool("mousemove", "--sync", x, y)
            time.sleep(0.03)
        time.sleep(hold)
        self.xdotool("mouseup", 1)

    def scroll_to(self, list_name, budget=60, **match):
        """Scrolls the list down with the wheel until the item shows whole
        enough to be clicked (at least 12 pixels high), and returns it."""
        return self.scroll_until(list_name, describe(match),
                                 lambda items: (lambda i: i if i and i["h"] >= 12 else None)(find(items, **match)),
                                 budget)

    def scroll_until(self, list_name, what, predicate, budget=60):
        """Scrolls the list down with the wheel until predicate(items) gives
        a true value, and returns it."""
        deadline = time.monotonic() + budget
        while True:
            self.check_health()
            items = self.items()
            result = predicate(items)
            if result:
                return result
            area = find(items, name=list_name)
            if time.monotonic() > deadline or not area:
                self.screenshot("scroll_until_" + re.sub(r"[^A-Za-z0-9]+", "_", what)[:50])
                raise StepFailed(f"{self.name}: {what}: not found scrolling {list_name}")
            self.wheel(area, down=True, steps=2)
            time.sleep(0.2)

    def fit_window(self):
        """The program's window fills the screen (no window manager does it)."""
        width, height = self.size
        self.xdotool("search", "--sync", "--onlyvisible", "--name", "^Vantoro$", "windowmove", 0, 0,
                     "windowsize", width, height)
        self.wait("the window at the screen's size",
                  lambda _: any(w["width"] == width and w["height"] == height
                                for w in (self.last_tree or {}).get("windows", [])), 20)


def centre(item):
    return item["x"] + item["w"] // 2, item["y"] + item["h"] // 2


def matches(item, name=None, name_prefix=None, text=None, text_contains=None, popup=None, popup_prefix=None,
            type=None, enabled=None, accessible=None):
    if name is not None and item.get("name") != name:
        return False
    if name_prefix is not None and not item.get("name", "").startswith(name_prefix):
        return False
    if text is not None and item.get("text") != text:
        return False
    if text_contains is not None and text_contains not in item.get("text", ""):
        return False
    if popup is not None and item.get("popup") != popup:
        return False
    if popup_prefix is not None and not item.get("popup", "").startswith(popup_prefix):
        return False
    if type is not None and type not in item.get("type", ""):
        return False
    if enabled is not None and item.get("enabled") != enabled:
        return False
    if accessible is not None and item.get("accessible") != accessible:
        return False
    return True


def find(items, **match):
    for item in items:
        if matches(item, **match):
            return item
    return None


def describe(match):
    return ", ".join(f"{k}={v!r}" for k, v in match.items() if k != "enabled") or "an item"


def find_within(items, container, **match):
    """The first matching item whose centre lies inside the container's
    rectangle."""
    if not container:
        return None
    for item in items:
        x, y = centre(item)
        if (matches(item, **match) and container["x"] <= x < container["x"] + container["w"]
                and container["y"] <= y < container["y"] + container["h"]):
            return item
    return None
