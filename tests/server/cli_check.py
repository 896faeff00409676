#!/usr/bin/env python3
"""Black-box check of the cryptsum-server program: the admin commands, serving
on a free port, and one Authorize round trip over HTTP."""
import base64
import json
import os
import signal
import sqlite3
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
    # The organiser's commands: ISO 8601 times with a zone, list, edit, end.
    cup = run(["admin", "--db", db, "event", "add", "--name", "Winter Cup", "--level",
               "Adventure_1", "--start", "2026-12-24T18:00:00+01:00", "--end", "2099-01-01T00:00Z",
               "--code", "snow"])
    check(cup.returncode == 0 and cup.stdout.strip() == "2", f"ISO add: {cup.stdout} {cup.stderr}")
    check("2026-12-24T17:00:00Z" in cup.stderr, f"added event described: {cup.stderr}")
    listed = run(["admin", "--db", db, "event", "list"])
    check(listed.returncode == 0 and "Winter Cup" in listed.stdout and "Cup" in listed.stdout,
          f"list: {listed.stdout} {listed.stderr}")
    edited = run(["admin", "--db", db, "event", "edit", "2", "--description", "Snow & ice",
                  "--end", "none"])
    check(edited.returncode == 0 and "changed description, end" in edited.stdout
          and "ends:        none" in edited.stdout, f"edit: {edited.stdout} {edited.stderr}")
    ended = run(["admin", "--db", db, "event", "end", "2"])
    check(ended.returncode == 0 and "Completed" in ended.stdout, f"end: {ended.stdout} {ended.stderr}")

    # Each refusal exits non-zero and names its problem on standard error.
    levels = os.path.join(tmp, "levels.json")
    with open(levels, "w") as table:
        table.write('{"Levels": [{"Name": "Only_Level"}]}')
    refusals = [
        (["add", "--name", "X", "--level", "Survival_1", "--start", "100", "--end", "50"],
         "is not after the start"),
        (["add", "--name", "X", "--level", "No_Such_Level", "--start", "100"],
         'unknown level "No_Such_Level"'),
        (["add", "--name", "X", "--level", "Survival_1", "--levels", levels, "--start", "100"],
         'unknown level "Survival_1"'),
        (["add", "--name", "X", "--level", "Survival_1", "--levels", os.path.join(tmp, "none"),
          "--start", "100"], "--levels"),
        (["add", "--name", "X", "--level", "Survival_1", "--start", "2026-12-25T18:00"],
         "has no zone"),
        (["edit", "99", "--name", "X"], "no event with the id 99"),
        (["edit", "1", "--level", "No_Such_Level"], 'unknown level "No_Such_Level"'),
        (["edit", "1", "--end", "2026-02-30T00:00Z"], "does not exist"),
        (["end", "99"], "no event with the id 99"),
        (["end", "2"], "has already ended"),
    ]
    for args, problem in refusals:
        refused = run(["admin", "--db", db, "event"] + args)
        check(refused.returncode != 0 and problem in refused.stderr,
              f"{args}: {refused.returncode} {refused.stderr!r}")
    check(run(["admin", "--db", db, "event", "add", "--name", "X", "--level", "Only_Level",
               "--levels", levels, "--start", "100", "--end", "200"]).returncode == 0,
          "a level named in --levels refused")
    missing_db = run(["admin", "--db", os.path.join(tmp, "nope.db"), "event", "list"])
    check(missing_db.returncode == 2, f"event list on a missing database: {missing_db.returncode}")

    # check: the schema version and every table's rows; the database named by
    # --database, its older name --db, the environment or the settings file.
    checked = run(["check", "--database", db])
    check(checked.returncode == 0 and "schema version 6 (this server's: 6)" in checked.stdout
          and "\napp_accounts 1\n" in checked.stdout and "\nevents 3\n" in checked.stdout,
          f"check: {checked.returncode} {checked.stdout} {checked.stderr}")
    settings_file = os.path.join(tmp, "server.conf")
    with open(settings_file, "w") as out:
        out.write(f"database = {db}\n")
    for how, args, extra in [
            ("--db", ["--db", db], {}),
            ("environment", [], {"CRYPTSUM_SERVER_DATABASE": db}),
            ("older environment name", [], {"CRYPTSUM_SERVER_DB": db}),
            ("settings file", ["--config", settings_file], {})]:
        named = subprocess.run([BINARY, "check"] + args, capture_output=True, text=True,
                               timeout=60, env=dict(os.environ, **extra))
        check(named.returncode == 0 and "\napp_accounts 1\n" in named.stdout,
              f"check with the database from the {how}: {named.returncode} {named.stderr}")
    unreachable = run(["check", "--database", os.path.join(tmp, "nope.db")])
    check(unreachable.returncode == 1 and "cannot reach" in unreachable.stderr
          and not os.path.exists(os.path.join(tmp, "nope.db")),
          f"check on a missing file: {unreachable.returncode} {unreachable.stderr}")
    behind = os.path.join(tmp, "behind.db")
    run(["migrate", "--db", behind, "--create"])
    with sqlite3.connect(behind) as conn:
        conn.execute("DELETE FROM schema_migrations WHERE version = 6")
    old = run(["check", "--database", behind])
    check(old.returncode == 1 and "behind" in old.stderr and "schema version 5" in old.stdout,
          f"check on an older schema: {old.returncode} {old.stdout} {old.stderr}")
    # A password in the URL is never printed, even when the connection fails.
    secret = run(["check", "--database", "postgresql://game:s3cret-pw@127.0.0.1:1/cryptsum"])
    check(secret.returncode == 1 and "s3cret-pw" not in secret.stdout + secret.stderr
          and "game:***@127.0.0.1:1" in secret.stderr,
          f"check on an unreachable PostgreSQL: {secret.returncode} {secret.stderr}")

    # export and import: the admin data above travels through one private
    # file into a new database, whose check then counts the same rows; a
    # second import into it is refused.
    dump = os.path.join(tmp, "all.jsonl")
    copy = os.path.join(tmp, "copy.db")
    exported = run(["export", "--database", db, "--output", dump])
    check(exported.returncode == 0 and os.stat(dump).st_mode & 0o777 == 0o600,
          f"export: {exported.returncode} {exported.stderr}")
    imported = run(["import", "--database", copy, "--input", dump])
    check(imported.returncode == 0, f"import: {imported.returncode} {imported.stderr}")
    counts = lambda path: run(["check", "--database", path]).stdout.split("\n", 1)[1]
    check(counts(copy) == counts(db), f"rows after the round trip: {counts(copy)} {counts(db)}")
    again = run(["import", "--database", copy, "--input", dump])
    check(again.returncode == 1 and "not empty" in again.stderr,
          f"import into a database with rows: {again.returncode} {again.stderr}")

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
        names = [e["Name"] for e in events["Payload"]]
        check("Cup" in names and "Winter Cup" in names, f"events: {events}")
        # With no --events-host the page addresses point at this server.
        url = next(e["Url"] for e in events["Payload"] if e["Name"] == "Winter Cup")
        check(url.startswith(f"http://127.0.0.1:{port}/"), f"page address: {url}")
        with urllib.request.urlopen(url, timeout=10) as page:
            html = page.read().decode("utf-8")
        check("Winter Cup" in html and "Snow &amp; ice" in html, f"page: {html[:300]}")
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/health", timeout=10) as health:
            check(health.status == 200 and health.read() == b"ok\n", "health address")
    finally:
        server.send_signal(signal.SIGTERM)
        _, log = server.communicate(timeout=20)
    check(server.returncode == 0, f"server exit code {server.returncode}")
    check("pass word" not in log, "password in the server log")
print("ok")
