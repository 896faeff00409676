#!/usr/bin/env python3
"""The events page in a real headless browser: stored texts that look like
markup must show as text, and no script may run. Needs Debian's chromium."""
import os
import re
import subprocess
import sys
import tempfile
import time

SERVER, CHROMIUM = sys.argv[1], sys.argv[2]
HOSTILE_NAME = "<img src=x onerror=\"document.title='pwned'\">Cup & \"Co\""
HOSTILE_TEXT = "<script>document.title='pwned'</script>Bring <b>snacks</b>"


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)


with tempfile.TemporaryDirectory() as tmp:
    db = os.path.join(tmp, "server.db")
    added = subprocess.run([SERVER, "admin", "--db", db, "--create", "event", "add", "--name", HOSTILE_NAME,
                            "--level", "Survival_1", "--start", str(int(time.time()) - 60),
                            "--description", HOSTILE_TEXT], capture_output=True, text=True)
    check(added.returncode == 0, added.stderr)
    event_id = added.stdout.strip()
    server = subprocess.Popen([SERVER, "--db", db, "--port", "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        port = int(server.stdout.readline())
        url = f"http://127.0.0.1:{port}/Cryptsum/events/?EventId={event_id}"
        browser = subprocess.run(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             f"--user-data-dir={os.path.join(tmp, 'profile')}", "--virtual-time-budget=2000",
             "--dump-dom", url], capture_output=True, text=True, timeout=90)
    finally:
        server.terminate()
        server.wait(timeout=20)
    dom = browser.stdout
    check("<main>" in dom, f"page not rendered: {browser.stderr[-500:]}")
    title = re.search(r"<title>(.*?)</title>", dom, re.S)
    check(title and title.group(1).strip() != "pwned" and "Cup" in title.group(1),
          "a stored script ran")
    check("<img" not in dom and "<script" not in dom and "<b>" not in dom,
          "stored markup became elements")
    check("&lt;img src=x" in dom and "&lt;script&gt;" in dom, "stored texts not shown as text")
    check("Running" in dom and "No scores yet." in dom, "status or board missing")
print("ok")
