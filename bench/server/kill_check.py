#!/usr/bin/env python3
"""Nothing acknowledged is lost when the server is killed.

Runs cryptsum-server on a fresh database, drives it with writers that each post
a rising value for their own player (plus, when wrk is installed and --wrk is
given, the benchmark's rising-write load beside them), kills it with SIGKILL at
a random moment, starts it again on the same file and checks that every
record whose write was answered "OK" is there with at least the acknowledged
value, and with a value that was sent. Repeated --runs times.

Usage: kill_check.py SERVER_BINARY [--runs N] [--seconds S] [--writers N]
                     [--wrk] [--cpus LIST] [--wrk-cpus LIST] [--threads N]
                     [--network-threads N]
Exit code 0 when every run kept everything acknowledged.
"""
import argparse
import base64
import http.client
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

PASSWORD = "kill-check-password-0123456789abcdef"
HERE = os.path.dirname(os.path.abspath(__file__))


def start(binary, db, cpus, threads, network_threads):
    command = [binary, "--db", db, "--port", "0", "--rate-limit", "0", "--threads", str(threads),
               "--network-threads", str(network_threads),
               "--log-level", "warn"]
    if cpus:
        command = ["taskset", "-c", cpus] + command
    server = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(server.stdout.readline().strip())
    return server, port


class Client:
    """One keep-alive connection with its own session cookie."""

    def __init__(self, port):
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        self.cookie = None

    def call(self, query):
        headers = {"Content-Type": "application/x-www-form-urlencoded"}
        if self.cookie:
            headers["Cookie"] = self.cookie
        self.connection.request("POST", "/api?v=1" + query, body="version=kill", headers=headers)
        answer = self.connection.getresponse()
        body = answer.read()
        cookie = answer.getheader("Set-Cookie")
        if cookie:
            self.cookie = cookie.split(";")[0]
        return json.loads(base64.b64decode(body).decode("utf-8"))

    def login(self):
        # Only two password checks run at once per address; the others are
        # told to come back.
        for _ in range(200):
            answer = self.call(
                f"&task=Authorize&Username=bench&Password={PASSWORD}&AppUsername=&AppPasscode=")
            if answer.get("Success"):
                return
            time.sleep(0.05)
        raise ValueError("cannot log in: " + str(answer.get("Error")))


def writer(port, board, sent, acked, counts, stop):
    """Posts rising values until the server goes away; records what was sent
    and what was answered OK."""
    try:
        client = Client(port)
        client.login()
        user = client.call("&task=CreateAppUser")["Payload"]["Username"]
        key = (user, board)
        sent[key] = set()
        value = random.randrange(1000)
        while not stop.is_set():
            value += random.randrange(1, 50)
            sent[key].add(value)
            answer = client.call(f"&task=AppRecord&Name={board}&Value={value}")
            if answer.get("Success"):
                acked[key] = value
                counts[key] = counts.get(key, 0) + 1
            else:
                print("refused:", answer.get("Error"), file=sys.stderr)
    except (OSError, http.client.HTTPException, ValueError, KeyError):
        pass  # the server was killed


def one_run(binary, db, args, number):
    server, port = start(binary, db, args.cpus, args.threads, args.network_threads)
    sent, acked, counts = {}, {}, {}
    stop = threading.Event()
    threads = [threading.Thread(target=writer,
                                args=(port, f"Kill_{i % 3}", sent, acked, counts, stop))
               for i in range(args.writers)]
    for thread in threads:
        thread.start()
    load = None
    if args.wrk and shutil.which("wrk"):
        loader = Client(port)
        loader.login()
        loader.call("&task=CreateAppUser")
        env = dict(os.environ, COOKIE=loader.cookie, BOARD="Kill_load")
        pin = ["taskset", "-c", args.wrk_cpus] if args.wrk_cpus else []
        load = subprocess.Popen(pin + ["wrk", "-t2", "-c16", f"-d{int(args.seconds) + 5}s", "-s",
                                 os.path.join(HERE, "rising.lua"), f"http://127.0.0.1:{port}/api?v=1"],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The kill comes once every writer is writing, at a random moment.
    ready = time.monotonic() + 10
    while len(acked) < args.writers and time.monotonic() < ready:
        time.sleep(0.01)
    time.sleep(random.uniform(0.1, args.seconds))
    os.kill(server.pid, signal.SIGKILL)
    server.wait()
    stop.set()
    for thread in threads:
        thread.join()
    if load is not None:
        load.kill()
        load.wait()

    server, port = start(binary, db, args.cpus, args.threads, args.network_threads)
    lost = []
    try:
        client = Client(port)
        client.login()
        for (user, board), value in acked.items():
            rows = client.call(f"&task=FetchRecords&AppUsername={user}&Name={board}")["Payload"]
            stored = int(rows[0]["Value"]) if rows else None
            if stored is None or stored < value or stored not in sent[(user, board)]:
                lost.append((user, board, value, stored))
    finally:
        server.terminate()
        server.wait()
    total = len(acked)
    print(f"run {number}: {sum(counts.values())} writes acknowledged by {total} players; "
          f"their last values: {total - len(lost)} kept, {len(lost)} lost")
    for user, board, value, stored in lost[:10]:
        print(f"  lost: {user} on {board}: acknowledged {value}, stored {stored}")
    return not lost and total > 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--seconds", type=float, default=4.0,
                        help="the kill comes at a random moment within this")
    parser.add_argument("--writers", type=int, default=12)
    parser.add_argument("--wrk", action="store_true", help="add wrk's rising-write load")
    parser.add_argument("--cpus", default="", help="taskset CPU list for the server")
    parser.add_argument("--wrk-cpus", default="", help="taskset CPU list for wrk")
    parser.add_argument("--threads", type=int, default=16, help="the server's worker threads")
    parser.add_argument("--network-threads", type=int, default=1,
                        help="the server's network threads (1, as the load test runs)")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        db = os.path.join(tmp, "server.db")
        added = subprocess.run([args.binary, "admin", "--db", db, "--create", "account", "add",
                                "bench"], input=PASSWORD + "\n", capture_output=True, text=True)
        if added.returncode != 0:
            print("cannot add the account:", added.stderr)
            return 1
        good = sum(1 for n in range(1, args.runs + 1) if one_run(args.binary, db, args, n))
    print(f"{good} of {args.runs} runs kept every acknowledged record")
    return 0 if good == args.runs else 1


if __name__ == "__main__":
    sys.exit(main())
