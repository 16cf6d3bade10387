"""Dask for gridvane: sheet columns over a Dask DataFrame, partition by partition, so that the
same call runs on a laptop or on a ``distributed`` cluster. Nothing is computed on the client:
the result is another lazy DataFrame, its columns declared up front."""
import pandas as pd

import gridvane


def _tag(partition, lon, lat, scales, old):
    out = partition.copy()
    x, y = partition[lon].to_numpy(), partition[lat].to_numpy()
    for scale in scales:
        # Made Python strings by numpy in one pass: pandas takes an object array as it is, and
        # turns a fixed-width one into objects about twice as slowly.
        out[f"sheet_{scale}"] = gridvane.locate(x, y, scale, old=old,
                                                errors="coerce").astype(object)
    return out


def add_sheets(ddf, lon="lon", lat="lat", scales=(50000,), old=False):
    """The Dask DataFrame with a column ``sheet_<scale>`` for each scale (empty text where a
    point cannot be placed)."""
    scales = list(scales)
    meta = ddf._meta.copy()
    for scale in scales:
        meta[f"sheet_{scale}"] = pd.Series(dtype=object)
    return ddf.map_partitions(_tag, lon, lat, scales, old, meta=meta)
