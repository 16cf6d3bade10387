-- The sheet numbers of China's national basic-scale topographic maps, on libgridvane.
-- Angles are decimal degrees (longitude first), scales denominators: 1000000 500000 250000
-- 100000 50000 25000 10000 5000 2000 1000 500. A point on a sheet's west or south edge belongs
-- to that sheet. Bad input raises an ERROR: SQLSTATE 22P02 for text that is no sheet number,
-- 22023 for any other bad value.
\echo Use "CREATE EXTENSION gridvane" to load this file. \quit

-- The sheet holding a point; old = true gives the hyphenated number.
CREATE FUNCTION gv_sheet(lon float8, lat float8, scale int, old bool DEFAULT false)
RETURNS text AS 'MODULE_PATHNAME', 'gv_sheet_lonlat'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE COST 5;

-- The sheets of all eleven scales holding a point (old is NULL at 1:2,000 and larger).
CREATE FUNCTION gv_sheets(lon float8, lat float8)
RETURNS TABLE(scale int, new text, old text) AS 'MODULE_PATHNAME', 'gv_sheets_lonlat'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 11;

-- A sheet number in the other numbering (new to old, old to new).
CREATE FUNCTION gv_convert(sheet text)
RETURNS text AS 'MODULE_PATHNAME', 'gv_convert_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The canonical new number of a sheet written in any form (old, lower case, blanks,
-- full-width characters).
CREATE FUNCTION gv_normalize(sheet text)
RETURNS text AS 'MODULE_PATHNAME', 'gv_normalize_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The scale denominator of a sheet.
CREATE FUNCTION gv_scale(sheet text)
RETURNS int AS 'MODULE_PATHNAME', 'gv_scale_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- Whether a text is a sheet number in any form.
CREATE FUNCTION gv_is_sheet(sheet text)
RETURNS bool AS 'MODULE_PATHNAME', 'gv_is_sheet_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- A sheet's edges, degrees.
CREATE FUNCTION gv_bounds(sheet text)
RETURNS TABLE(west float8, south float8, east float8, north float8)
AS 'MODULE_PATHNAME', 'gv_bounds_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 1;

-- The sheet of a smaller scale (larger denominator) that holds this one.
CREATE FUNCTION gv_parent(sheet text, scale int)
RETURNS text AS 'MODULE_PATHNAME', 'gv_parent_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The sheets of a larger scale inside this one, north to south, west to east.
CREATE FUNCTION gv_children(sheet text, scale int)
RETURNS SETOF text AS 'MODULE_PATHNAME', 'gv_children_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 16;

-- The eight neighbours: nw n ne w e sw s se (sheet NULL beyond the grid).
CREATE FUNCTION gv_neighbours(sheet text)
RETURNS TABLE(direction text, sheet text) AS 'MODULE_PATHNAME', 'gv_neighbours_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 8;

-- The sheets covering a rectangle of longitude and latitude.
CREATE FUNCTION gv_region(west float8, south float8, east float8, north float8, scale int)
RETURNS SETOF text AS 'MODULE_PATHNAME', 'gv_region_box'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 100;

-- The sheets covering a polygon or multipolygon given as WKB in longitude and latitude, with the
-- share of each inside it. mode: intersects (the interiors meet; touching is not enough),
-- within (the sheet lies wholly inside) or centre (its centre does); min_overlap drops slivers.
CREATE FUNCTION gv_cover(wkb bytea, scale int, mode text DEFAULT 'intersects',
                         min_overlap float8 DEFAULT 0)
RETURNS TABLE(sheet text, overlap float8) AS 'MODULE_PATHNAME', 'gv_cover_wkb'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE ROWS 100;

-- A sheet's parameters on an ellipsoid (corners, Gauss-Krüger coordinates, zone, convergence,
-- area, edge lengths), as gridvane-cli params --format json gives them.
CREATE FUNCTION gv_params(sheet text, ellipsoid text DEFAULT 'CGCS2000')
RETURNS jsonb AS 'MODULE_PATHNAME', 'gv_params_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The library's version.
CREATE FUNCTION gv_version()
RETURNS text AS 'MODULE_PATHNAME', 'gv_version_text'
LANGUAGE C STABLE PARALLEL SAFE;
