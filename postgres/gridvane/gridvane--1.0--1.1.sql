-- gridvane 1.1: a form of gv_sheet for data with points off the grid.
\echo Use "ALTER EXTENSION gridvane UPDATE TO '1.1'" to load this file. \quit

-- The sheet holding a point, or NULL where the point lies on no sheet (NaN, outside the grid),
-- so that one such row leaves a whole UPDATE standing. A bad scale is still an ERROR.
CREATE FUNCTION gv_try_sheet(lon float8, lat float8, scale int, old bool DEFAULT false)
RETURNS text AS 'MODULE_PATHNAME', 'gv_try_sheet_lonlat'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 5;
