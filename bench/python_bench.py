#!/usr/bin/env python3
"""The Python module's speed: locate on 10,000,000 points in numpy arrays (one core; the result
array allocated by the call, and written into one given again), and the Dask job of the tests
(2,000,000 points, 8 partitions, three scales) on one worker against two.
    PYTHONPATH=build/python python3 bench/python_bench.py"""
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


def main():
    rng = np.random.default_rng(1)
    n = 10_000_000
    lon, lat = rng.uniform(73, 135, n), rng.uniform(18, 54, n)
    for old in (False, True):
        t = best_of(3, lambda: gridvane.locate(lon, lat, 50000, old=old))
        print(f"locate 1:50,000 {'old' if old else 'new'}: {n / t / 1e6:.1f} million points a second")
        out = np.empty(n, dtype="<U15" if old else "<U10")
        t = best_of(3, lambda: gridvane.locate(lon, lat, 50000, old=old, out=out))
        print(f"  into an array given again: {n / t / 1e6:.1f} million points a second")

    try:
        import dask.dataframe as dd
        import distributed
        import pandas as pd

        import gridvane.dask as gdask
    except ImportError:
        return
    frame = pd.DataFrame({"lon": rng.uniform(73, 135, 2_000_000), "lat": rng.uniform(18, 54, 2_000_000)})
    ddf = dd.from_pandas(frame, npartitions=8)
    seconds = {}
    for workers in (1, 2):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, distributed.Client(cluster):
            job = gdask.add_sheets(ddf, scales=[100000, 50000, 10000])
            job.compute()  # the workers started and the module imported
            seconds[workers] = best_of(3, job.compute)
        print(f"Dask, {workers} worker(s): {seconds[workers]:.2f} s")
    print(f"two workers: {seconds[1] / seconds[2]:.2f} times one")


if __name__ == "__main__":  # Dask's worker processes import this file
    main()
