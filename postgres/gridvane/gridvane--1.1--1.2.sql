-- gridvane 1.2: a sheet's outline as the library draws it.
\echo Use "ALTER EXTENSION gridvane UPDATE TO '1.2'" to load this file. \quit

-- The sheet as a WKB polygon in longitude and latitude: the closed ring from the south-west
-- corner counter-clockwise, each edge with points_per_edge points (at least 2), its corners exact.
CREATE FUNCTION gv_sheet_wkb(sheet text, points_per_edge int DEFAULT 2)
RETURNS bytea AS 'MODULE_PATHNAME', 'gv_sheet_wkb_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
