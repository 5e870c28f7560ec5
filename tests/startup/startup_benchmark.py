#!/usr/bin/env python3
"""Starts the program and a bare Qt Widgets window in turn and prints what each start cost.

Both measure themselves with the start-up probe (src/app/startup_probe.h): the main thread's CPU time and
the resident memory when the window is first exposed, and again once the start is over (the program shows
the sign-in screen, and its main thread has nothing left to do), with the wall time from the process's
start to then and the shared objects loaded. One more start of each under LD_DEBUG=statistics counts
the dynamic loader's relocations. The figures are medians; the table gives the program's cost as a
multiple of the bare window's. Fails when a start fails, and when the program loads at start a library
it should load only when a page needs it (mail delivery, camera, PDF and printing, charts, the till's
keys and QR codes); never on a figure: the figures depend on the build type and the machine.
"""

import argparse
import contextlib
import http.server
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PROBE_LINE = re.compile(r"^startup (.*)$", re.MULTILINE)
LOADED_LINE = re.compile(r"^loaded (.*)$", re.MULTILINE)

# Libraries the program reaches through modules loaded on first use (mail delivery, camera, PDF and
# printing, charts, the till's keys and its receipts' QR codes): a start that loads one of them has
# lost that, and fails the benchmark.
ON_DEMAND = ("libcurl.", "libQt6Multimedia", "libQt6Pdf", "libQt6PrintSupport", "libQt6Charts",
             "libsodium.", "libqrencode.", "libmorvantis_")


class RefusingBackend(http.server.BaseHTTPRequestHandler):
    """Refuses every request as a backend refuses a workstation without a session."""

    def refuse(self):
        body = b'{"message":"Unauthorized"}'
        self.send_response(401)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = refuse

    def log_message(self, *_):
        pass


@contextlib.contextmanager
def refusing_backend():
    """The program asks the backend for its session before it shows the sign-in screen."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), RefusingBackend)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/api/v1"
    finally:
        server.shutdown()
        server.server_close()


def start(executable, home, extra_env=None):
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.update({
        "MORVANTIS_STARTUP_PROBE": "1",
        # No stored session: the program comes up at the sign-in screen.
        "MORVANTIS_MEMORY_KEY_STORE": "1",
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
    })
    env.update(extra_env or {})
    # The probe reads the same clock (CLOCK_MONOTONIC) when the start is over.
    started_ns = time.monotonic_ns()
    result = subprocess.run([executable], env=env, capture_output=True, text=True, timeout=120)
    match = PROBE_LINE.search(result.stdout)
    if result.returncode != 0 or not match:
        sys.stderr.write(result.stdout + result.stderr)
        raise SystemExit(f"{executable} did not report its start (exit code {result.returncode})")
    figures = {key: float(value) for key, value in (field.split("=") for field in match.group(1).split())}
    figures["idle_wall_ms"] = (figures["idle_monotonic_ns"] - started_ns) / 1e6
    loaded = LOADED_LINE.search(result.stdout)
    figures["loaded"] = loaded.group(1).split() if loaded else []
    return figures, result.stderr


def relocations(executable, home):
    _, loader_output = start(executable, home, {"LD_DEBUG": "statistics"})
    symbol = re.search(r"^\s*\d*:?\s*number of relocations: (\d+)", loader_output, re.MULTILINE)
    relative = re.search(r"number of relative relocations: (\d+)", loader_output)
    return (int(symbol.group(1)) if symbol else None, int(relative.group(1)) if relative else None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--starts", type=int, default=10)
    parser.add_argument("--figures", help="also write the table to this file")
    arguments = parser.parse_args()

    runs = {"bare": [], "program": []}
    with tempfile.TemporaryDirectory(prefix="morvantis-startup-") as home, refusing_backend() as api:
        os.environ["MORVANTIS_API_BASE_URL"] = api
        # Once each before measuring, so that neither pays for a cold file cache.
        start(arguments.bare, home)
        start(arguments.program, home)
        for _ in range(arguments.starts):
            runs["bare"].append(start(arguments.bare, home)[0])
            runs["program"].append(start(arguments.program, home)[0])
        loader = {"bare": relocations(arguments.bare, home), "program": relocations(arguments.program, home)}

    early = sorted({name for run in runs["program"] for name in run["loaded"] if name.startswith(ON_DEMAND)})
    if early:
        raise SystemExit("the program loaded at start what it should load on first use: " + " ".join(early))
    beyond_bare = sorted(set(runs["program"][0]["loaded"]) - set(runs["bare"][0]["loaded"]))

    def median(kind, key):
        return statistics.median(run[key] for run in runs[kind])

    # Signing in starts from the idle sign-in screen; its goal is 1.3 times the bare window's start.
    goal = "1.30x"
    rows = [
        ("wall time to the idle sign-in screen", "ms", median("bare", "idle_wall_ms"),
         median("program", "idle_wall_ms"), goal),
        ("main-thread CPU to the idle sign-in screen", "ms", median("bare", "idle_thread_cpu_ms"),
         median("program", "idle_thread_cpu_ms"), goal),
        ("process CPU to the idle sign-in screen", "ms", median("bare", "idle_process_cpu_ms"),
         median("program", "idle_process_cpu_ms"), goal),
        ("main-thread CPU to window mapped", "ms", median("bare", "mapped_thread_cpu_ms"),
         median("program", "mapped_thread_cpu_ms"), ""),
        ("process CPU to window mapped", "ms", median("bare", "mapped_process_cpu_ms"),
         median("program", "mapped_process_cpu_ms"), ""),
        ("RSS at window mapped", "MB", median("bare", "mapped_rss_kb") / 1024,
         median("program", "mapped_rss_kb") / 1024, ""),
        ("RSS at the idle sign-in screen", "MB", median("bare", "idle_rss_kb") / 1024,
         median("program", "idle_rss_kb") / 1024, ""),
        ("shared objects loaded", "", median("bare", "shared_objects"), median("program", "shared_objects"), ""),
        ("symbol relocations at start", "", loader["bare"][0], loader["program"][0], ""),
        ("relative relocations at start", "", loader["bare"][1], loader["program"][1], ""),
    ]

    def shown(value, unit):
        if value is None:
            return "?"
        text = f"{value:,.0f}" if unit not in ("MB", "ms") else f"{value:.1f}"
        return f"{text} {unit}".strip()

    with open("/proc/loadavg", encoding="ascii") as loadavg:
        load = loadavg.read().split()[0]
    command = os.environ.get("MORVANTIS_BENCHMARK_COMMAND") or " ".join(sys.argv)
    lines = [f"Start-up: median of {arguments.starts} interleaved starts each "
             f"(QT_QPA_PLATFORM={os.environ.get('QT_QPA_PLATFORM', 'offscreen')}), load {load} at the end; "
             f"rerun: {command}",
             "| | bare window | program | ratio | goal |", "| --- | --- | --- | --- | --- |"]
    for name, unit, bare, program, row_goal in rows:
        ratio = f"{program / bare:.2f}x" if bare and program is not None else ""
        over = "  << over the goal" if row_goal and bare and program / bare > float(row_goal[:-1]) else ""
        lines.append(f"| {name} | {shown(bare, unit)} | {shown(program, unit)} | {ratio}{over} | {row_goal} |")
    lines.append("")
    lines.append(f"Loaded by the program beyond the bare window ({len(beyond_bare)}): " + " ".join(beyond_bare))
    table = "\n".join(lines) + "\n"
    sys.stdout.write(table)
    if arguments.figures:
        os.makedirs(os.path.dirname(arguments.figures), exist_ok=True)
        with open(arguments.figures, "w", encoding="utf-8") as out:
            out.write(table)


if __name__ == "__main__":
    main()
