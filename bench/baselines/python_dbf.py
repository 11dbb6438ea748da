#!/usr/bin/python3
"""The bench workloads through Debian's python3-dbf: append, scan, an in-memory index on orvos
(index-orvos) and lookups in it (seek). Same command line and output as the other programs, plus
--dump PATH, the bench_records_dump program that supplies the records."""
import argparse
import datetime
import os
import subprocess
import sys
import time

import dbf

WORKLOADS = ["append", "scan", "index-orvos", "seek"]
LAYOUT = ("sorszam C(6); datum D; forghely C(4); jog N(1,0); antsz C(9); orvos C(18); "
          "taj C(20); pecset C(8); fdat D; bdat D; kdat D; szuldat D; kgyszam C(13); bno C(5); "
          "sertek N(12,2); stbtam N(12,2); sterit N(12,2); cikknev C(40)")
DATES = (1, 8, 9, 10, 11)
AMOUNTS = (14, 15, 16)


def date(ymd):
    return datetime.date(ymd // 10000, ymd // 100 % 100, ymd % 100)


def dump(args, what):
    cmd = [args.dump, what, "--n", str(args.n), "--dir", args.dir, "--seed", str(args.seed)]
    return subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True, encoding="utf-8")


def result(workload, n, seconds):
    print(f"{workload} {n} {seconds:.3f}", flush=True)


def append(args, path):
    # The records stream in from the generator while the clock runs: holding a million
    # rows of Python objects first would measure the memory more than the library.
    start = time.perf_counter()
    table = dbf.Table(path, LAYOUT, codepage="cp1250", dbf_type="db3")
    table.open(dbf.READ_WRITE)
    with dump(args, "records") as proc:
        for line in proc.stdout:
            f = line.rstrip("\n").split("\t")
            row = list(f)
            row[3] = int(f[3])
            for i in DATES:
                row[i] = date(int(f[i]))
            for i in AMOUNTS:
                row[i] = int(f[i]) / 100
            table.append(tuple(row))
    table.close()
    result("append", args.n, time.perf_counter() - start)


def scan(args, path):
    start = time.perf_counter()
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    total = 0
    count = 0
    for record in table:
        count += 1
        if not dbf.is_deleted(record):
            total += round(record.sertek * 100)
    table.close()
    result("scan", count, time.perf_counter() - start)
    print(f"checksum sertek {total}", file=sys.stderr)


def index(table):
    return table.create_index(lambda rec: rec.orvos)


def index_orvos(args, path):
    start = time.perf_counter()
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    index(table)
    result("index-orvos", args.n, time.perf_counter() - start)
    table.close()


def seek(args, path):
    with dump(args, "seek-keys") as proc:
        keys = [line.rstrip("\n") for line in proc.stdout]
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    idx = index(table)
    start = time.perf_counter()
    found = 0
    for key in keys:
        hits = idx.search(match=(key,))
        if len(hits):
            found += dbf.recno(hits[0]) + 1
    result("seek", args.n, time.perf_counter() - start)
    print(f"checksum seek-recno-sum {found}", file=sys.stderr)
    table.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("workloads", nargs="*", choices=WORKLOADS + [[]], default=[])
    parser.add_argument("--n", type=int, default=1000000)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--dump", required=True, help="the bench_records_dump program")
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    path = os.path.join(args.dir, "pydbf.dbf")
    run = {"append": append, "scan": scan, "index-orvos": index_orvos, "seek": seek}
    for workload in args.workloads or WORKLOADS:
        run[workload](args, path)


if __name__ == "__main__":
    main()
