#!/usr/bin/env python3
"""XMLTV parse throughput and memory: ours (ondril-cli parse-xmltv) beside the npm parsers
@iptv/xmltv 1.0.1 and epg-parser 0.5.0 under Node, libxml2's `xmllint --stream` and Python's
iterparse, all in the same run on the same file.

The file (~100 MB) is made at run time in a temporary folder from the real Chinese guide next to the
repository: its channels repeated under new ids until the size is reached. Throughput is the file's
size over the parse time from the bytes on disk (our own figure from the tool's summary line; for
Node the read and parse; for xmllint and Python the whole process). Memory growth is the peak
resident size of parsing the big file minus that of parsing a tiny one with the same program.

usage: bench/xmltv/xmltv_bench.py [--build-dir build/release] [--megabytes 100] [--repeat 3]
Sets up what it needs (scripts/setup bench) and builds ondril-cli; the npm packages go into
BUILD_DIR/xmltv-bench-node.
"""
import argparse
import gzip
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
HERE = pathlib.Path(__file__).resolve().parent
REALDATA = pathlib.Path(os.environ.get("ONDRIL_REALDATA", ROOT.parent / "shared" / "realdata"))
NPM_PACKAGES = ["@iptv/xmltv@1.0.1", "epg-parser@0.5.0"]
TINY = b'<?xml version="1.0" encoding="UTF-8"?>\n<tv><channel id="a"><display-name>A</display-name></channel>' \
       b'<programme start="20260101000000 +0000" stop="20260101010000 +0000" channel="a"><title>T</title></programme></tv>\n'


def make_guide(target_bytes, folder):
    source = REALDATA / "xmltv" / "5iClub_CN.EPG" / "epg.xml.gz"
    if not source.exists():
        sys.exit(f"no real guide at {source} (set ONDRIL_REALDATA)")
    text = gzip.decompress(source.read_bytes())
    body_start = text.index(b">", text.index(b"<tv")) + 1
    body_end = text.rindex(b"</tv>")
    head, body = text[:body_start], text[body_start:body_end]
    channel_ids = sorted(set(re.findall(rb'<channel id="([^"]*)"', body)), key=len, reverse=True)
    path = folder / "guide.xml"
    with open(path, "wb") as out:
        out.write(head)
        copy = 0
        while out.tell() < target_bytes:
            suffix = b"#%d" % copy
            renamed = re.sub(rb'(<channel id="|channel=")([^"]*)"', lambda m: m.group(1) + m.group(2) + suffix + b'"', body)
            out.write(renamed)
            copy += 1
        out.write(b"</tv>\n")
    tiny = folder / "tiny.xml"
    tiny.write_bytes(TINY)
    return path, tiny, copy, len(channel_ids)


def run_measured(command):
    """Runs a command under /usr/bin/time, which forks it from a small process: a child forked
    straight from this script would count this script's memory in its peak. Answers (wall seconds,
    CPU seconds, peak resident KiB, stdout)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        process = subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "-o", report.name, *map(str, command)],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if process.returncode != 0:
            sys.exit(f"{' '.join(map(str, command))} failed with status {process.returncode}")
        wall, user, system, rss = report.read().split()[-4:]
    return float(wall), float(user) + float(system), int(rss), process.stdout


def install_npm(folder):
    if all((folder / "node_modules" / name.rsplit("@", 1)[0]).exists() for name in NPM_PACKAGES):
        return
    folder.mkdir(parents=True, exist_ok=True)
    if not (folder / "package.json").exists():
        (folder / "package.json").write_text('{"name": "xmltv-bench", "private": true}\n')
    subprocess.run(["npm", "install", "--no-audit", "--no-fund", *NPM_PACKAGES], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=str(ROOT / "build" / "release"))
    parser.add_argument("--megabytes", type=float, default=100)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    build = pathlib.Path(args.build_dir).resolve()
    cli = build / "tools" / "ondril-cli" / "ondril-cli"
    subprocess.run([str(ROOT / "scripts" / "setup"), "bench"], check=True)
    if not (build / "build.ninja").exists():
        subprocess.run(["cmake", "--preset", "release", "-B", str(build)], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "--target", "ondril-cli"], cwd=ROOT, check=True)
    modules = build / "xmltv-bench-node"
    install_npm(modules)

    folder = pathlib.Path(tempfile.mkdtemp(prefix="xmltv-bench-"))
    try:
        big, tiny, copies, channels = make_guide(int(args.megabytes * 1e6), folder)
        size = big.stat().st_size
        print(f"guide: {size / 1e6:.1f} MB ({copies} copies of the {channels} channels of the Chinese guide)")

        def ours(path):
            _, cpu, rss, out = run_measured([cli, "parse-xmltv", path])
            summary = json.loads(out.splitlines()[-1])
            return summary["elapsedMs"] / 1000, cpu, rss, summary["programmes"]

        def node(which):
            def measure(path):
                _, cpu, rss, out = run_measured(["node", "--max-old-space-size=8192", HERE / "npm_parsers.mjs", which,
                                                 path, modules])
                result = json.loads(out)
                return result["ms"] / 1000, cpu, rss, result["programmes"]
            return measure

        def xmllint(path):
            elapsed, cpu, rss, _ = run_measured(["xmllint", "--stream", "--noout", path])
            return elapsed, cpu, rss, None

        iterparse_code = ("import sys,xml.etree.ElementTree as ET\nn=0\n"
                          "for _,e in ET.iterparse(sys.argv[1]):\n"
                          "    if e.tag=='programme': n+=1; e.clear()\n"
                          "    elif e.tag=='channel': e.clear()\nprint(n)")

        def iterparse(path):
            elapsed, cpu, rss, out = run_measured([sys.executable, "-c", iterparse_code, path])
            return elapsed, cpu, rss, int(out)

        parsers = [("ondril-cli parse-xmltv", ours), ("@iptv/xmltv 1.0.1", node("iptv")),
                   ("epg-parser 0.5.0", node("epg-parser")), ("xmllint --stream", xmllint),
                   ("Python iterparse", iterparse)]
        results = {}
        for name, measure in parsers:
            print(f"timing {name}...", flush=True)
            _, _, base_rss, _ = measure(tiny)
            best, best_cpu, peak, count = None, None, 0, None
            for _ in range(args.repeat):
                seconds, cpu, rss, programmes = measure(big)
                best = seconds if best is None else min(best, seconds)
                best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
                peak = max(peak, rss)
                count = programmes
            results[name] = (size / 1e6 / best, best, size / 1e6 / best_cpu, (peak - base_rss) / 1024, count)
        # On a busy machine the clock runs while a process waits for a core; the CPU time of the whole
        # process (start-up and, for Node, its compiler and collector threads included) does not.
        print(f"{'parser':24} {'MB/s':>7} {'seconds':>8} {'MB/s by CPU time':>17} {'memory growth MB':>17} "
              f"{'programmes':>10}")
        for name, (rate, best, cpu_rate, growth, count) in results.items():
            print(f"{name:24} {rate:7.1f} {best:8.2f} {cpu_rate:17.1f} {growth:17.1f} "
                  f"{count if count is not None else '-':>10}")
        ours = results["ondril-cli parse-xmltv"]
        npm = max(results["@iptv/xmltv 1.0.1"][0], results["epg-parser 0.5.0"][0])
        npm_cpu = max(results["@iptv/xmltv 1.0.1"][2], results["epg-parser 0.5.0"][2])
        print(f"ours / faster npm parser: {ours[0] / npm:.1f}x by the clock, {ours[2] / npm_cpu:.1f}x by CPU time "
              f"(target 5x, at least 120 MB/s); our memory growth {ours[3]:.1f} MB (target at most 100 MB)")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
