#!/usr/bin/env python3
"""storedoc-table import of N stock-out notes against the sqlite3 shell's
.import of the same CSV into a table of the same layout (the notes' columns,
the key's unique index), the sides taking turns; min and median of the runs,
and the import's peak memory.

    bench/user/import_bench.py [--build build] [--rows 1000000] [--runs 3]
"""
import argparse
import os
import resource
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

FIELDS = ["OUTNOTENO", "GOODSNO", "GOODNAME", "GOODSPEC", "OUTPRICE", "OUTNUM", "ASKNUM", "BOOKDATE", "OUTDATE",
          "OUTSUM", "GOODUNIT", "CLIENT", "PAYWAY", "DISCOUNT", "SENDWAY", "HANDLER", "REMARK"]


def write_csv(path, rows):
    with open(path, "w", encoding="utf-8") as f:
        f.write(",".join(FIELDS) + "\n")
        for i in range(rows):
            n = i * 7919 % rows
            day = 1 + (i * 37) % 28
            f.write(f"CK{n:08d},SP{i % 1000:04d},钢笔{i % 50},500ml,{1 + i % 97 * 0.25},{1 + i % 40},{1 + i % 40},"
                    f"2026-03-{day:02d},2026-03-{day:02d},{(1 + i % 97 * 0.25) * (1 + i % 40)},支,"
                    f"百货大楼{i % 50},现金,100,自提,张三,\n")


def timed(cmd):
    start = time.perf_counter()
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit(f"{cmd[0]} ended with {p.returncode}: {p.stderr.decode(errors='replace')[:500]}")
    return seconds, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, before


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--rows", type=int, default=1000000)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="storedoc-import-bench-")
    try:
        inst = os.path.join(work, "inst")
        subprocess.run([os.path.join(build, "bin", "storedoc-install"), inst], check=True, stdout=subprocess.DEVNULL)
        csv_path = os.path.join(work, "notes.csv")
        write_csv(csv_path, args.rows)
        notes = os.path.join(inst, "DATA", "OUPTSTOR.DB")
        # The shell's table: the notes' columns with their types and the key's index.
        columns = sqlite3.connect(notes).execute("PRAGMA table_info(data)").fetchall()[1:]
        schema = ["CREATE TABLE data (" + ", ".join(f'"{c[1]}" {c[2]}' for c in columns) + ")",
                  'CREATE UNIQUE INDEX data_key ON data ("OUTNOTENO")']
        ours, theirs, peak = [], [], 0
        for _ in range(args.runs):
            con = sqlite3.connect(notes)
            con.execute("DELETE FROM data")
            con.commit()
            con.close()
            seconds, maxrss, _ = timed([os.path.join(build, "bin", "storedoc-table"), "import",
                                        os.path.join(inst, "DATA", "OUPTSTOR"), csv_path])
            ours.append(seconds)
            peak = max(peak, maxrss)
            shell_db = os.path.join(work, "shell.db")
            if os.path.exists(shell_db):
                os.remove(shell_db)
            con = sqlite3.connect(shell_db)
            con.execute("PRAGMA journal_mode=WAL")
            for sql in schema:
                con.execute(sql)
            con.commit()
            con.close()
            seconds, _, _ = timed(["sqlite3", shell_db, f".import --csv --skip 1 {csv_path} data"])
            theirs.append(seconds)
        count = sqlite3.connect(notes).execute("SELECT count(*) FROM data").fetchone()[0]
        if count != args.rows:
            sys.exit(f"{count} rows in the table, {args.rows} in the file")
        print(f"| import of {args.rows} rows | {min(ours):.2f} | {statistics.median(ours):.2f} | "
              f"{min(theirs):.2f} | {statistics.median(theirs):.2f} | "
              f"{statistics.median(ours) / statistics.median(theirs):.2f} | {peak / 1024:.0f} MB |")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
