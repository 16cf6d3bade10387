-- gridvane_postgis 1.2: the sheet's polygon is the library's (gv_sheet_wkb of gridvane 1.2),
-- densified there as in every other face, no longer in SQL.
\echo Use "ALTER EXTENSION gridvane_postgis UPDATE TO '1.2'" to load this file. \quit

-- A sheet as a polygon in the given geographic SRID, its corners counter-clockwise from the
-- south-west; with densify >= 2, each edge carries that many points (ends included), for a map
-- projected later.
CREATE OR REPLACE FUNCTION gv_sheet_geom(sheet text, srid int DEFAULT 4490, densify int DEFAULT 0)
RETURNS geometry AS $$
    SELECT ST_GeomFromWKB(gv_sheet_wkb(sheet, greatest(densify, 2)), gv_degrees_srid(srid))
$$ LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE;
