#!/usr/bin/env python3
"""A normal client's latency while the server is under hostile load, in one run.

Starts cryptsum-server on a fresh database (pinned with SERVER_CPUS, default
"2,3"), then measures a kept-alive client's FetchEvents round trips alone,
during 5,000 idle connections, during 500 slowloris sockets, and during a
1,000-login burst from another address; and the server's peak memory during
a 4 x 250 MB chunked flood (measured before the logins, whose password
hashes leave memory resident). Prints medians and p99 in milliseconds.
CLIENT_CPUS and BURST_CPUS (taskset lists) pin the measuring client and the
login burst's process, e.g. SERVER_CPUS=8,9 CLIENT_CPUS=14 BURST_CPUS=10-13.

usage: hostile_bench.py SERVER_BINARY [REQUESTS_PER_PHASE]
"""
import base64
import http.client
import json
import multiprocessing
import os
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

BINARY = sys.argv[1]
REQUESTS = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
CPUS = os.environ.get("SERVER_CPUS", "2,3")


def cpu_set(text):
    cpus = set()
    for part in filter(None, text.split(",")):
        low, _, high = part.partition("-")
        cpus.update(range(int(low), int(high or low) + 1))
    return cpus


# Where the measuring client and the login burst run (taskset lists; empty:
# anywhere). Keep both off the server's cores.
CLIENT_CPUS = cpu_set(os.environ.get("CLIENT_CPUS", ""))
BURST_CPUS = cpu_set(os.environ.get("BURST_CPUS", ""))

soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Player:
    """A game client on one kept-alive connection with a session."""

    def __init__(self, port):
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        self.cookie = ""
        answer = self.call("&task=Authorize&Username=bench&Password=bench-password"
                           "&AppUsername=&AppPasscode=")
        assert answer["Success"], answer

    def call(self, query):
        headers = {"Content-Type": "application/x-www-form-urlencoded"}
        if self.cookie:
            headers["Cookie"] = self.cookie
        self.conn.request("POST", "/api?v=1" + query, body="version=1&device=bench",
                          headers=headers)
        response = self.conn.getresponse()
        body = response.read()
        cookie = response.getheader("Set-Cookie")
        if cookie:
            self.cookie = cookie.split(";")[0]
        return json.loads(base64.b64decode(body))


def measure(player):
    times = []
    for _ in range(REQUESTS):
        start = time.perf_counter()
        answer = player.call("&task=FetchEvents")
        times.append((time.perf_counter() - start) * 1000)
        assert answer["Success"], answer
    times.sort()
    return statistics.median(times), times[int(len(times) * 0.99) - 1]


def report(name, figures):
    median, p99 = figures
    print(f"{name:32s} median {median:7.3f} ms   p99 {p99:7.3f} ms", flush=True)


def main():
    if CLIENT_CPUS:
        os.sched_setaffinity(0, CLIENT_CPUS)
    with tempfile.TemporaryDirectory() as tmp:
        db = os.path.join(tmp, "bench.db")
        subprocess.run([BINARY, "admin", "--db", db, "--create", "account", "add", "bench"],
                       input="bench-password\n", text=True, check=True, capture_output=True)
        server = subprocess.Popen(
            ["taskset", "-c", CPUS, BINARY, "--db", db, "--port", "0", "--rate-limit", "0",
             "--log-level", "error"], stdout=subprocess.PIPE, text=True)
        try:
            port = int(server.stdout.readline())
            player = Player(port)
            measure(player)  # warm-up
            report("alone", measure(player))

            idle = []
            for _ in range(5000):
                s = socket.create_connection(("127.0.0.1", port))
                idle.append(s)
            report("during 5,000 idle connections", measure(player))
            for s in idle:
                s.close()

            slow = []
            for _ in range(500):
                s = socket.create_connection(("127.0.0.1", port))
                s.sendall(b"POST /api?v=1&task=FetchEvents HTTP/1.1\r\nHost: x\r\n")
                slow.append(s)
            stop = threading.Event()

            def trickle():
                while not stop.is_set():
                    for s in slow:
                        try:
                            s.send(b"X")
                        except OSError:
                            pass
                    time.sleep(0.5)

            trickler = threading.Thread(target=trickle)
            trickler.start()
            report("during 500 slowloris sockets", measure(player))
            stop.set()
            trickler.join()
            for s in slow:
                s.close()

            before = rss_kib(server.pid)
            with open(f"/proc/{server.pid}/clear_refs", "w") as refs:
                refs.write("5")

            def flood(result, index):
                s = socket.create_connection(("127.0.0.1", port))
                s.sendall(b"POST /api?v=1&task=FetchEvents HTTP/1.1\r\nHost: x\r\n"
                          b"Transfer-Encoding: chunked\r\n\r\n")
                chunk = b"100000\r\n" + b"a" * 0x100000 + b"\r\n"
                total = 0
                try:
                    while total < 250 * 1024 * 1024:
                        s.sendall(chunk)
                        total += len(chunk)
                except OSError:
                    pass
                result[index] = total
                s.close()

            sent_bytes = [0] * 4
            floods = [threading.Thread(target=flood, args=(sent_bytes, i)) for i in range(4)]
            for t in floods:
                t.start()
            for t in floods:
                t.join()
            print(f"4 x 250 MB chunked flood: server RSS before {before / 1024:.1f} MiB, "
                  f"peak during {peak_kib(server.pid) / 1024:.1f} MiB; "
                  f"bytes the clients got to send: {[b // 1024 for b in sent_bytes]} KiB",
                  flush=True)
            sent = [0]
            lock = threading.Lock()

            def burst():
                while True:
                    with lock:
                        if sent[0] >= 1000:
                            return
                        sent[0] += 1
                    s = socket.socket()
                    s.bind(("127.0.0.2", 0))
                    s.connect(("127.0.0.1", port))
                    body = b"Username=bench&Password=wrong"
                    s.sendall(b"POST /api?v=1&task=Authorize HTTP/1.1\r\nHost: x\r\n"
                              b"Content-Type: application/x-www-form-urlencoded\r\n"
                              b"Content-Length: %d\r\n\r\n%s" % (len(body), body))
                    s.recv(65536)
                    s.close()

            # From another address than the player's (127.0.0.1), and from a
            # process of its own: its 32 threads in this one would make the
            # measuring client wait for the interpreter's lock, which read as
            # 3-15 ms requests spread over the whole burst.
            def run_burst():
                if BURST_CPUS:
                    os.sched_setaffinity(0, BURST_CPUS)
                threads = [threading.Thread(target=burst) for _ in range(32)]
                for t in threads:
                    t.start()
                for t in threads:
                    t.join()

            burster = multiprocessing.get_context("fork").Process(target=run_burst)
            burster.start()
            report("during a 1,000-login burst", measure(player))
            burster.join()

        finally:
            server.terminate()
            server.wait(timeout=30)
    print(f"load average: {os.getloadavg()}")


main()
