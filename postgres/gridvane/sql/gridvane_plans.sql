-- The planner: a functional index on gv_sheet is used, and gv_sheet runs in parallel workers.
CREATE EXTENSION IF NOT EXISTS gridvane;
-- 100,000 parcels on a 0.001° grid over 116°-117°E, 39°-39.1°N.
CREATE TABLE parcels AS
    SELECT i AS id, (116 + (i % 1000) / 1000.0)::float8 AS lon,
           (39 + (i / 1000) / 1000.0)::float8 AS lat,
           NULL::text AS sheet
    FROM generate_series(0, 99999) AS i;
CREATE INDEX parcels_sheet_10000 ON parcels (gv_sheet(lon, lat, 10000));
ANALYZE parcels;

SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM parcels WHERE gv_sheet(lon, lat, 10000) = 'J50G023040';
-- What the index finds is what the sheet's edges hold: 116.4375°-116.5°E, 39°02′30″-39°05′N,
-- 62 by 42 parcels.
SELECT (SELECT count(*) FROM parcels WHERE gv_sheet(lon, lat, 10000) = 'J50G023040') AS by_index,
       (SELECT count(*) FROM parcels, gv_bounds('J50G023040') AS b
        WHERE lon >= b.west AND lon < b.east AND lat >= b.south AND lat < b.north) AS by_edges;
RESET enable_seqscan;

-- Tagging in place.
UPDATE parcels SET sheet = gv_sheet(lon, lat, 50000, true);
SELECT sheet, count(*) FROM parcels GROUP BY sheet ORDER BY sheet;

-- In parallel workers.
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET max_parallel_workers_per_gather = 2;
EXPLAIN (COSTS OFF, VERBOSE) SELECT count(gv_sheet(lon, lat, 50000)) FROM parcels;
SELECT count(DISTINCT gv_sheet(lon, lat, 5000)) FROM parcels;
