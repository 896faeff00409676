#!/usr/bin/env python3
"""An event's whole life with the real programs, from a fresh data folder: the
organiser adds a running event with a join code on the game's embedded server's
database; a player with the wrong code is not let in; with the right code the
player joins, plays its level with the bot and is first on the event's board;
the events web page shows the player's name and score; once the organiser ends
the event, play is refused.
usage: event_life.py CRYPTSUM CRYPTSUM_SERVER WORK_DIR"""
import json
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import time
import urllib.request

game, server, work = sys.argv[1], sys.argv[2], sys.argv[3]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
data = os.path.join(work, "data")
db = os.path.join(data, "server.sqlite3")
env = dict(os.environ, CRYPTSUM_SERVER_URL="")


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)


def run(args, timeout=300):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=env)


def autoplay(event, code):
    out = run([game, "--headless", "--data", data, "--autoplay-event", str(event), "--code", code,
               "--digit-delay", "0.05", "--seed", "3"])
    lines = [line for line in out.stdout.splitlines() if line.startswith("{")]
    check(lines, f"no result line from the autoplay: {out.stdout[-500:]} {out.stderr[-2000:]}")
    return json.loads(lines[-1])


# The first start makes the embedded server's database and the game's account.
first = run([game, "--headless", "--frames", "30", "--data", data])
check(first.returncode == 0 and os.path.exists(db), f"first start: {first.stderr[-2000:]}")

start = int(time.time()) - 60
added = run([server, "admin", "--db", db, "event", "add", "--name", "Night Run", "--level",
             "Adventure_1", "--start", str(start), "--code", "night & day = 1"])
check(added.returncode == 0, f"event add: {added.stderr}")
event = int(added.stdout.strip())

wrong = autoplay(event, "not the code")
check(wrong.get("joined") is False, f"a wrong code joined: {wrong}")

right = autoplay(event, "night & day = 1")
check(right.get("joined") is True and right.get("completed") is True, f"the right code: {right}")
check(right.get("rank") == 1, f"not first on the event's board: {right}")
score = right["score"]

prefs = sqlite3.connect(os.path.join(data, "prefs.sqlite3"))
row = prefs.execute("SELECT value FROM prefs WHERE key = 'username'").fetchone()
prefs.close()
check(row is not None, "the player has no username")
username = str(row[0])

# The events page, from the server on the same database.
with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
serving = subprocess.Popen([server, "--db", db, "--port", str(port)], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
try:
    page = ""
    for _ in range(100):
        try:
            url = f"http://127.0.0.1:{port}/Cryptsum/events/?EventId={event}"
            with urllib.request.urlopen(url, timeout=5) as answer:
                page = answer.read().decode("utf-8")
            break
        except OSError:
            time.sleep(0.1)
    check(username in page and str(score) in page,
          f"the events page lacks {username} or {score}: {page[:2000]}")
finally:
    serving.terminate()
    serving.wait(timeout=30)

ended = run([server, "admin", "--db", db, "event", "end", str(event)])
check(ended.returncode == 0, f"event end: {ended.stderr}")
late = autoplay(event, "night & day = 1")
check(late.get("completed") is not True and "error" in late, f"a completed event was played: {late}")

shutil.rmtree(work, ignore_errors=True)
print("event life: 1 passed, 0 failed")
