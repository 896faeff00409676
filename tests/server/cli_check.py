#!/usr/bin/env python3
"""Black-box check of the cryptsum-server program: the admin commands, serving
on a free port, and one Authorize round trip over HTTP."""
import base64
import json
import os
import signal
import subprocess
import sys
import tempfile
import urllib.request

BINARY = sys.argv[1]


def run(args, stdin=""):
    return subprocess.run([BINARY] + args, input=stdin, capture_output=True, text=True,
                          timeout=60)


def call(port, query, cookie=None):
    request = urllib.request.Request(
        f"http://127.0.0.1:{port}/api?v=1{query}", data=b"version=1&device=cli&interface=Linux",
        headers={"Cookie": cookie} if cookie else {})
    with urllib.request.urlopen(request, timeout=10) as answer:
        envelope = json.loads(base64.b64decode(answer.read()).decode("utf-8"))
        return envelope, answer.headers.get("Set-Cookie")


def check(condition, message):
    if not condition:
        print("FAIL:", message)
        sys.exit(1)


with tempfile.TemporaryDirectory() as tmp:
    db = os.path.join(tmp, "server.db")

    missing = run(["admin", "--db", db, "account", "add", "game"], "pass word & more\n")
    check(missing.returncode == 2 and "--create" in missing.stderr,
          f"missing database: {missing.returncode} {missing.stderr}")
    check(not os.path.exists(db), "database created without --create")
    fresh = os.path.join(tmp, "fresh.db")
    refused = run(["migrate", "--db", fresh])
    check(refused.returncode == 2 and not os.path.exists(fresh),
          f"migrate without --create: {refused.returncode}")
    migrated = run(["migrate", "--db", fresh, "--create"])
    check(migrated.returncode == 0 and os.path.exists(fresh) and "up to date" in migrated.stdout,
          f"migrate --create: {migrated.returncode} {migrated.stderr}")
    check(run(["migrate", "--db", fresh]).returncode == 0, "migrate on an existing database")
    added = run(["admin", "--db", db, "--create", "account", "add", "game"],
                "pass word & more\n")
    check(added.returncode == 0, f"account add: {added.stderr}")
    check("pass word" not in added.stdout + added.stderr, "password echoed")
    again = run(["admin", "--db", db, "account", "add", "game"], "other-password\n")
    check(again.returncode != 0, "duplicate account accepted")
    empty = run(["admin", "--db", db, "account", "add", "nobody"], "")
    check(empty.returncode != 0, "account without password accepted")

    event = run(["admin", "--db", db, "event", "add", "--name", "Cup", "--level", "Survival_1",
                 "--start", "1", "--code", "a&b", "--description", "Fun"])
    check(event.returncode == 0, f"event add: {event.stderr}")
    check(event.stdout.strip() == "1", f"event id printed: {event.stdout!r}")
    bad = run(["admin", "--db", db, "event", "add", "--name", "X", "--level", "L",
               "--start", "100", "--end", "50"])
    check(bad.returncode != 0, "event ending before its start accepted")

    # Flags override environment variables.
    env = dict(os.environ, CRYPTSUM_SERVER_PORT="1", CRYPTSUM_SERVER_SESSION_EXPIRY="60")
    server = subprocess.Popen([BINARY, "--db", db, "--port", "0", "--session-expiry", "30"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    try:
        port = int(server.stdout.readline().strip())
        check(port > 1, "no port printed")
        envelope, cookie = call(port, "&task=Authorize&Username=game&Password=pass%20word%20%26%20more"
                                      "&AppUsername=&AppPasscode=&r=")
        check(envelope["Success"], f"Authorize failed: {envelope}")
        check(cookie and "HttpOnly" in cookie, f"cookie: {cookie}")
        events, _ = call(port, "&task=FetchEvents", cookie.split(";")[0])
        check(events["Payload"][0]["Name"] == "Cup", f"events: {events}")
    finally:
        server.send_signal(signal.SIGTERM)
        _, log = server.communicate(timeout=20)
    check(server.returncode == 0, f"server exit code {server.returncode}")
    check("pass word" not in log, "password in the server log")
print("ok")
