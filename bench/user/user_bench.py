#!/usr/bin/env python3
"""What a user waits for: the program run as a process with a key script over
an installation of N stock-out notes, against the sqlite3 shell doing the same
work on a copy of the same notes table.

For each size an installation is built (storedoc-install), its keyed OUPTSTOR
is filled with N notes (note numbers in an order of their own, so the key
order is not the order of insertion), and each measure runs the program
headless on the virtual clock with a key script; a run of a script that only
leaves the program is its start-up, subtracted from every run. The two sides
take turns; min and median of the runs are printed. The program's result
(written with --results) is compared record for record with the shell's.

    bench/user/user_bench.py [--build build] [--sizes 10000,100000,1000000] [--runs 7]
                             [--server URL --server-sizes 10000,100000]

With --server (a PostgreSQL server whose user may make databases, such as
the one of scripts/test-server.sh) the installations of --server-sizes are
also moved onto a database of their own there (storedoc-table migrate), and
the program runs against them, the psql shell doing the same work on the
same tables beside it.
"""
import argparse
import csv
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

DAY_2026_01_01 = 739617  # the engine's day number of 1 January 2026


def gb(text):
    return text.encode("gb2312")


# The universal query of the stock-out notes: the quantity above 10, the date
# from 1 March to the day of the run (31 October), the customer holding
# "百货" or "商场"; shown besides them the note number, the goods number and
# name and the amount.
QUERY_KEYS = """\
keys '2' '5' Down Down Down Down Down Enter Down Down Down Enter Down Down Down Enter Esc
type >10
keys Enter
type 20260301
keys Enter Enter
type 百货|商场
keys F5
keys Enter Down Enter Down Enter Down Down Down Down Down Enter Esc
keys Enter
keys Esc
keys Esc
keys '7' '4'
"""

# The universal statistics of the stock-out notes by goods: the quantity out,
# by the out date, one month from 1 March, no comparison, no other condition.
STATS_KEYS = """\
keys '2' '7' Down Enter Down Enter 'n'
keys Down Enter Down Down Down Enter
type 20260301
keys Enter 'n' 'n'
keys Esc
keys Esc
keys '7' '4'
"""

LEAVE_KEYS = """\
keys '7' '4'
"""

RUN_DATE = "2026-10-31"
FROM_DAY = DAY_2026_01_01 + 31 + 28  # 2026-03-01
TO_DAY = DAY_2026_01_01 + 303        # 2026-10-31


def shell_query_sql(table, sort_plan=False):
    """sort_plan: ORDER BY +key, which keeps the key's index out of SQLite's plan."""
    a, b = gb("百货").hex(), gb("商场").hex()
    return (f"CREATE TABLE {table} AS SELECT OUTNOTENO, GOODSNO, GOODNAME, OUTNUM, OUTDATE, OUTSUM, CLIENT "
            f"FROM data WHERE OUTNUM > 10 AND OUTDATE BETWEEN {FROM_DAY} AND {TO_DAY} "
            f"AND (instr(CLIENT, x'{a}') > 0 OR instr(CLIENT, x'{b}') > 0) ORDER BY {'+' if sort_plan else ''}OUTNOTENO;")


def shell_stats_sql(table):
    return (f"CREATE TABLE {table} AS SELECT GOODSNO, sum(OUTNUM) FROM data "
            f"WHERE OUTDATE >= {FROM_DAY} AND OUTDATE < {FROM_DAY + 31} GROUP BY GOODSNO;")


# The columns of OUPTSTOR on the server: field n is "fn".
PG_NOTES = '"DATA"."OUPTSTOR"'


def psql_query_sql(table):
    a, b = gb("百货").hex(), gb("商场").hex()
    return (f"CREATE TABLE {table} AS SELECT f1, f2, f3, f6, f9, f10, f12 FROM {PG_NOTES} "
            f"WHERE f6 > 10 AND f9 BETWEEN {FROM_DAY} AND {TO_DAY} "
            f"AND (position('\\x{a}'::bytea in f12) > 0 OR position('\\x{b}'::bytea in f12) > 0) "
            f"ORDER BY f1;")


def psql_stats_sql(table):
    return (f"CREATE TABLE {table} AS SELECT f2, sum(f6) FROM {PG_NOTES} "
            f"WHERE f9 >= {FROM_DAY} AND f9 < {FROM_DAY + 31} GROUP BY f2;")


def run_psql(url, sql):
    start = time.perf_counter()
    subprocess.run(["psql", "-qX", "-v", "ON_ERROR_STOP=1", url, "-c", sql], check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def psql_rows(url, sql):
    out = subprocess.run(["psql", "-qXAt", "-F", "\t", "-v", "ON_ERROR_STOP=1", url, "-c", sql], check=True,
                         stdout=subprocess.PIPE).stdout.decode()
    return [line.split("\t") for line in out.splitlines() if line]


def hex_text(cell):
    return bytes.fromhex(cell[2:]).decode("gb2312")


def psql_numbers(url, table):
    out = [hex_text(r[0]) for r in psql_rows(url, f"SELECT f1 FROM {table}")]
    run_psql(url, f"DROP TABLE {table}")
    return out


def psql_sums(url, table):
    out = {hex_text(r[0]): float(r[1]) for r in psql_rows(url, f"SELECT * FROM {table}") if float(r[1]) > 0}
    run_psql(url, f"DROP TABLE {table}")
    return out


def server_installation(build, inst, url, n, work):
    """A copy of the installation whose tables are on a database of their own on the server."""
    dbname = f"storedoc_user_bench_{n}"
    subprocess.run(["psql", "-qX", url, "-c", f"DROP DATABASE IF EXISTS {dbname}"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["psql", "-qX", url, "-c", f"CREATE DATABASE {dbname}"], check=True, stdout=subprocess.DEVNULL)
    db_url = url.rsplit("/", 1)[0] + "/" + dbname
    srv = os.path.join(work, f"srv-{n}")
    shutil.copytree(inst, srv)
    subprocess.run([os.path.join(build, "bin", "storedoc-table"), "migrate", srv, db_url], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(srv, "STOREDOC.INI"), "a", encoding="utf-8") as f:
        f.write(f"server={db_url}\n")
    return srv, db_url, dbname


def fill_notes(path, count):
    """Replaces the notes of OUPTSTOR with count notes made from the demo's."""
    db = sqlite3.connect(path)
    cols = [r[1] for r in db.execute("PRAGMA table_info(data)")][1:]
    templates = db.execute("SELECT " + ", ".join(f'"{c}"' for c in cols) + " FROM data").fetchall()
    db.execute("DELETE FROM data")
    step = 7919  # prime to every power of ten: a permutation of the note numbers
    rows = []
    for i in range(count):
        t = list(templates[i % len(templates)])
        v = dict(zip(cols, t))
        v["OUTNOTENO"] = b"CK%08d" % (i * step % count)
        day = DAY_2026_01_01 + (i * 37) % 365
        v["BOOKDATE"] = day
        v["OUTDATE"] = day
        num = float(1 + (i * 13) % 40)
        v["OUTNUM"] = num
        v["ASKNUM"] = num
        if v["OUTPRICE"] is not None:
            v["OUTSUM"] = v["OUTPRICE"] * num
        rows.append([v[c] for c in cols])
        if len(rows) == 50000:
            db.executemany(f"INSERT INTO data ({', '.join(chr(34) + c + chr(34) for c in cols)}) VALUES "
                           f"({', '.join('?' for _ in cols)})", rows)
            rows = []
    if rows:
        db.executemany(f"INSERT INTO data ({', '.join(chr(34) + c + chr(34) for c in cols)}) VALUES "
                       f"({', '.join('?' for _ in cols)})", rows)
    db.commit()
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.close()


def compile_script(build, text, out):
    src = out + ".txt"
    with open(src, "w", encoding="utf-8") as f:
        f.write(text)
    subprocess.run([os.path.join(build, "bin", "storedoc-keyscript"), "compile", src, out], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def run_program(build, inst, script, results=None):
    shutil.copyfile(script, os.path.join(inst, "STOREDOC.TUR"))
    cmd = [os.path.join(build, "bin", "storedoc"), "--dir", inst, "--headless", "--virtual-clock", "--date",
           RUN_DATE, "--stop-after-script"]
    if results:
        cmd += ["--results", results]
    start = time.perf_counter()
    p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if p.returncode not in (0, 3):
        sys.exit(f"storedoc ended with {p.returncode}: {p.stderr.decode(errors='replace')}")
    return seconds


def run_shell(db, sql):
    start = time.perf_counter()
    subprocess.run(["sqlite3", db, sql], check=True)
    return time.perf_counter() - start


def shell_numbers(db, table):
    con = sqlite3.connect(db)
    out = [bytes(r[0]).decode("gb2312") for r in con.execute(f"SELECT OUTNOTENO FROM {table}")]
    con.execute(f"DROP TABLE {table}")
    con.commit()
    con.close()
    return out


def shell_sums(db, table):
    con = sqlite3.connect(db)
    out = {bytes(r[0]).decode("gb2312"): r[1] for r in con.execute(f"SELECT * FROM {table}") if r[1] > 0}
    con.execute(f"DROP TABLE {table}")
    con.commit()
    con.close()
    return out


def program_sums(results):
    with open(os.path.join(results, "statistics-0000.csv"), encoding="utf-8") as f:
        rows = list(csv.reader(f))
    return {r[0]: float(r[1]) for r in rows[1:-1]}


def program_numbers(results):
    with open(os.path.join(results, "query-0000.csv"), encoding="utf-8") as f:
        rows = list(csv.reader(f))
    return [r[0] for r in rows[1:]]


def summary(values):
    return min(values), statistics.median(values)


def sums_differ(ours, theirs):
    return ours.keys() != theirs.keys() or any(abs(ours[k] - theirs[k]) > 1e-6 * abs(theirs[k]) for k in ours)


def work_rows(where, n, times, other, results):
    """The table rows of the query and the statistics at n notes, each printed as it is made: the
    program's times less its start-up beside the other side's times ("shell" or "psql")."""
    start_up = statistics.median(times["leave"])
    rows = []
    for work_name, mine, result in (("universal query", "query", results[0]),
                                    ("statistics by goods", "stats", results[1])):
        qmin, qmed = summary([t - start_up for t in times[mine]])
        smin, smed = summary(times[f"{other} {mine}"])
        rows.append(f"| {work_name}{where} | {n} | {result} | {qmin:.3f} | {qmed:.3f} | {smin:.3f} | {smed:.3f} "
                    f"| {qmed / smed:.2f} |")
        print(rows[-1], f"(start-up {start_up:.3f} s)", flush=True)
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--sizes", default="10000,100000,1000000")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--server", help="a PostgreSQL server that the benchmark may make databases on")
    ap.add_argument("--server-sizes", default="10000,100000")
    args = ap.parse_args()
    server_sizes = {int(s) for s in args.server_sizes.split(",")} if args.server else set()
    server_lines, databases = [], []
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="storedoc-user-bench-")
    try:
        query_tur, leave_tur = os.path.join(work, "query.tur"), os.path.join(work, "leave.tur")
        compile_script(build, QUERY_KEYS, query_tur)
        compile_script(build, LEAVE_KEYS, leave_tur)
        stats_tur = os.path.join(work, "stats.tur")
        compile_script(build, STATS_KEYS, stats_tur)
        lines, sort_lines = [], []
        for n in (int(s) for s in args.sizes.split(",")):
            inst = os.path.join(work, f"inst-{n}")
            subprocess.run([os.path.join(build, "bin", "storedoc-install"), inst, "--tour", "query"], check=True,
                           stdout=subprocess.DEVNULL)
            notes = os.path.join(inst, "DATA", "OUPTSTOR.DB")
            fill_notes(notes, n)
            copy = os.path.join(work, f"notes-{n}.db")
            shutil.copyfile(notes, copy)
            # Once with the results kept: both sides must give the same notes in the same order,
            # and the same sums of the same goods.
            results = os.path.join(work, f"results-{n}")
            run_program(build, inst, query_tur, results)
            run_shell(copy, shell_query_sql("r"))
            ours, theirs = program_numbers(results), shell_numbers(copy, "r")
            if ours != theirs:
                sys.exit(f"{n} notes: the program's result ({len(ours)} notes) differs from the shell's ({len(theirs)})")
            stats_results = os.path.join(work, f"stats-results-{n}")
            run_program(build, inst, stats_tur, stats_results)
            run_shell(copy, shell_stats_sql("s"))
            our_sums, their_sums = program_sums(stats_results), shell_sums(copy, "s")
            if sums_differ(our_sums, their_sums):
                sys.exit(f"{n} notes: the program's sums ({len(our_sums)} goods) differ from the shell's "
                         f"({len(their_sums)})")
            times = {k: [] for k in ("leave", "query", "shell query", "shell sort", "stats", "shell stats")}
            for _ in range(args.runs):
                times["leave"].append(run_program(build, inst, leave_tur))
                times["query"].append(run_program(build, inst, query_tur))
                times["shell query"].append(run_shell(copy, shell_query_sql("r")))
                shell_numbers(copy, "r")
                times["shell sort"].append(run_shell(copy, shell_query_sql("r", True)))
                shell_numbers(copy, "r")
                times["stats"].append(run_program(build, inst, stats_tur))
                times["shell stats"].append(run_shell(copy, shell_stats_sql("s")))
                shell_sums(copy, "s")
            lines += work_rows("", n, times, "shell", (len(ours), len(our_sums)))
            start_up = statistics.median(times["leave"])
            smin, smed = summary(times["shell sort"])
            qmed = statistics.median([t - start_up for t in times["query"]])
            sort_lines.append(f"| universal query, sqlite3 ORDER BY +key | {n} | {smin:.3f} | {smed:.3f} | "
                              f"{qmed / smed:.2f} |")
            print(sort_lines[-1], flush=True)
            if n in server_sizes:
                srv, db_url, dbname = server_installation(build, inst, args.server, n, work)
                databases.append(dbname)
                results = os.path.join(work, f"srv-results-{n}")
                run_program(build, srv, query_tur, results)
                run_psql(db_url, psql_query_sql("r"))
                ours, theirs = program_numbers(results), psql_numbers(db_url, "r")
                if ours != theirs:
                    sys.exit(f"{n} notes on the server: the program's result ({len(ours)} notes) differs from "
                             f"psql's ({len(theirs)})")
                stats_results = os.path.join(work, f"srv-stats-results-{n}")
                run_program(build, srv, stats_tur, stats_results)
                run_psql(db_url, psql_stats_sql("s"))
                our_sums, their_sums = program_sums(stats_results), psql_sums(db_url, "s")
                if sums_differ(our_sums, their_sums):
                    sys.exit(f"{n} notes on the server: the program's sums differ from psql's")
                times = {k: [] for k in ("leave", "query", "psql query", "stats", "psql stats")}
                for _ in range(args.runs):
                    times["leave"].append(run_program(build, srv, leave_tur))
                    times["query"].append(run_program(build, srv, query_tur))
                    times["psql query"].append(run_psql(db_url, psql_query_sql("r")))
                    run_psql(db_url, "DROP TABLE r")
                    times["stats"].append(run_program(build, srv, stats_tur))
                    times["psql stats"].append(run_psql(db_url, psql_stats_sql("s")))
                    run_psql(db_url, "DROP TABLE s")
                server_lines += work_rows(", server", n, times, "psql", (len(ours), len(our_sums)))
        print()
        print("| work | notes | result | storedoc min s | median s | sqlite3 min s | median s | ratio of medians |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|")
        for line in lines:
            print(line)
        print()
        print("| work | notes | sqlite3 min s | median s | ratio of medians |")
        print("|---|---:|---:|---:|---:|")
        for line in sort_lines:
            print(line)
        if server_lines:
            print()
            print("| work | notes | result | storedoc min s | median s | psql min s | median s | ratio of medians |")
            print("|---|---:|---:|---:|---:|---:|---:|---:|")
            for line in server_lines:
                print(line)
    finally:
        for dbname in databases:
            subprocess.run(["psql", "-qX", args.server, "-c", f"DROP DATABASE IF EXISTS {dbname}"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
