#!/usr/bin/env python3
"""The Python module's speed: locate on 10,000,000 points in numpy arrays (one core; the result
array allocated by the call, and written into one given again), and the Dask job of the tests
(2,000,000 points, 8 partitions, three scales) on one worker against two: handed over by the
client and gathered back to it, and as the README's job, from a folder of CSV files to CSV files.
    PYTHONPATH=build/python python3 bench/python_bench.py
With GRIDVANE_BENCH_SMALL set, every part runs once at a small size (make test does so)."""
import os
import shutil
import tempfile
import time

import numpy as np

import gridvane


def best_of(runs, job):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        job()
        times.append(time.perf_counter() - t)
    return min(times)


SMALL = bool(os.environ.get("GRIDVANE_BENCH_SMALL"))
RUNS = 1 if SMALL else 3


def main():
    rng = np.random.default_rng(1)
    n = 10_000 if SMALL else 10_000_000
    lon, lat = rng.uniform(73, 135, n), rng.uniform(18, 54, n)
    for old in (False, True):
        t = best_of(RUNS, lambda: gridvane.locate(lon, lat, 50000, old=old))
        print(f"locate 1:50,000 {'old' if old else 'new'}: {n / t / 1e6:.1f} million points a second")
        out = np.empty(n, dtype="<U15" if old else "<U10")
        t = best_of(RUNS, lambda: gridvane.locate(lon, lat, 50000, old=old, out=out))
        print(f"  into an array given again: {n / t / 1e6:.1f} million points a second")
        # What numpy's own new text array costs before any sheet is located: zero-filled
        # through calloc, its pages faulted in one by one (the call makes its result otherwise).
        width = 15 if old else 10
        t = best_of(RUNS, lambda: np.zeros(n, dtype=f"<U{width}").fill(""))
        print(f"  numpy's own new text array of {n * width * 4 / 1e6:.0f} MB, touched: {t:.2f} s")

    try:
        import dask.dataframe as dd
        import distributed
        import pandas as pd

        import gridvane.dask as gdask
    except ImportError:
        return
    rows = 20_000 if SMALL else 2_000_000
    frame = pd.DataFrame({"lon": rng.uniform(73, 135, rows), "lat": rng.uniform(18, 54, rows)})
    ddf = dd.from_pandas(frame, npartitions=8)
    # The README's job: a folder of CSV files (eight of 250,000 points) read, tagged at three
    # scales and written as CSV by the workers themselves.
    folder = tempfile.mkdtemp()
    for k in range(8):
        part = rows // 8
        frame.iloc[k * part:(k + 1) * part].to_csv(f"{folder}/points-{k}.csv", index=False)
    seconds, files = {}, {}
    for workers in (1, 2):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, distributed.Client(cluster):
            # The points handed over by the client, the result gathered back to it.
            job = gdask.add_sheets(ddf, scales=[100000, 50000, 10000])
            job.compute()  # the workers started and the module imported
            seconds[workers] = best_of(RUNS, job.compute)

            def readme_job():
                points = dd.read_csv(f"{folder}/points-*.csv")
                tagged = gdask.add_sheets(points, lon="lon", lat="lat",
                                          scales=[50000, 10000, 5000])
                tagged.to_csv(f"{folder}/tagged-{workers}/part-*.csv", index=False)
            readme_job()
            files[workers] = best_of(RUNS, readme_job)
        print(f"Dask, {workers} worker(s): {seconds[workers]:.2f} s from the client's memory, "
              f"{files[workers]:.2f} s from CSV files to CSV files")
    print(f"two workers: {seconds[1] / seconds[2]:.2f} times one from the client's memory, "
          f"{files[1] / files[2]:.2f} times one from files to files")
    shutil.rmtree(folder)


if __name__ == "__main__":  # Dask's worker processes import this file
    main()
