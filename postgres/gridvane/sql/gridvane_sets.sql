-- Large sets: rows are made as they are asked for, so a backend's memory stays flat however
-- many rows a set has, and a LIMIT in the select list ends the walk.
CREATE EXTENSION IF NOT EXISTS gridvane;
CREATE FUNCTION peak_kb() RETURNS bigint AS $$
    SELECT substring(pg_read_file('/proc/self/status') FROM 'VmHWM:\s*(\d+)')::bigint
$$ LANGUAGE sql;
-- A warm-up of the same kind, then the peak before and after 1,327,104 rows (the 1:1,000 sheets
-- of a 1:1,000,000 sheet), 221,184 (1:500 in a square degree) and the first five of 5,308,416
-- (1:500 in a 1:1,000,000 sheet). Kept per row, they held 32 bytes each, and a LIMIT did not
-- stop the set being made whole.
SELECT count(*) FROM gv_children('J50A001001', 10000);
SELECT peak_kb() AS before \gset
SELECT count(*) FROM gv_children('J50A001001', 1000);
SELECT count(*), min(s), max(s) FROM (SELECT gv_region(116, 39, 117, 40, 500) AS s) AS r;
SELECT gv_children('J50A001001', 500) LIMIT 3;
SELECT peak_kb() - :before < 32768 AS memory_flat;
-- In the select list the walk stops with the LIMIT: the set's node hands over five rows.
EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF)
SELECT gv_children('J50A001001', 500) LIMIT 5;
-- A set ended early and started again gives the same rows.
SELECT array_agg(s) FROM (SELECT gv_region(116, 39, 116.1, 39.1, 10000) AS s LIMIT 2) AS a;
SELECT array_agg(s) FROM (SELECT gv_region(116, 39, 116.1, 39.1, 10000) AS s) AS a;

-- gv_try_sheet: NULL for a point on no sheet, so that one such row leaves an UPDATE standing;
-- a scale that is none is still an error of the query.
CREATE TABLE readings(lon float8, lat float8, sheet text);
INSERT INTO readings VALUES (116.4, 39.9, NULL), ('NaN', 39.9, NULL), (200, 39.9, NULL),
                            (116.4, 95, NULL);
UPDATE readings SET sheet = gv_try_sheet(lon, lat, 50000);
SELECT lon, lat, sheet FROM readings ORDER BY lon, lat;
SELECT gv_try_sheet(116.4, 39.9, 50000, old => true) AS old;
SELECT gv_try_sheet(116.4, 39.9, 4);
-- An installation of 1.0 is brought to the current version in place.
DROP EXTENSION gridvane CASCADE;
CREATE EXTENSION gridvane VERSION '1.0';
SELECT extversion FROM pg_extension WHERE extname = 'gridvane';
ALTER EXTENSION gridvane UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'gridvane';
SELECT gv_try_sheet(116.4, 39.9, 50000);
