-- PostGIS geometries for the gridvane functions: points located, sheets as polygons, the cover
-- of an area with its sheets' polygons. Geometries are taken in longitude and latitude: SRID 0
-- or any geographic SRID (CGCS2000 4490, WGS 84 4326, Beijing 1954 4214, Xi'an 1980 4610 ...);
-- a projected one is refused with a hint to transform it first.
\echo Use "CREATE EXTENSION gridvane_postgis" to load this file. \quit

-- The geometry itself when its coordinates are longitude and latitude; an ERROR (22023) naming
-- the SRID otherwise.
CREATE FUNCTION gv_degrees(g geometry)
RETURNS geometry AS $$
BEGIN
    IF ST_SRID(g) = 0 OR ST_SRID(g) IN (4490, 4326, 4214, 4610) OR EXISTS (
        SELECT 1 FROM spatial_ref_sys
        WHERE srid = ST_SRID(g) AND proj4text LIKE '%+proj=longlat%') THEN
        RETURN g;
    END IF;
    RAISE EXCEPTION 'SRID % 不是经纬度坐标系', ST_SRID(g)
        USING ERRCODE = '22023',
              HINT = '先用 ST_Transform(geom, 4490) 换算为经纬度（1980 西安、1954 北京的坐标换算到 4610、4214）';
END
$$ LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE;

-- The SRID a sheet polygon is drawn in: a geographic one, or an ERROR as above.
CREATE FUNCTION gv_degrees_srid(srid int)
RETURNS int AS $$
    SELECT ST_SRID(gv_degrees(ST_SetSRID('POINT(0 0)'::geometry, srid)))
$$ LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE;

-- The sheet holding a point.
CREATE FUNCTION gv_sheet(g geometry, scale int, old bool DEFAULT false)
RETURNS text AS $$
BEGIN
    IF GeometryType(g) <> 'POINT' THEN
        RAISE EXCEPTION '只能是点：%', GeometryType(g) USING ERRCODE = '22023';
    END IF;
    g := gv_degrees(g);
    RETURN gv_sheet(ST_X(g), ST_Y(g), scale, old);
END
$$ LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE;

-- A sheet as a polygon in the given geographic SRID, its corners counter-clockwise from the
-- south-west; with densify >= 2, each edge carries that many points (ends included), for a map
-- projected later.
CREATE FUNCTION gv_sheet_geom(sheet text, srid int DEFAULT 4490, densify int DEFAULT 0)
RETURNS geometry AS $$
    SELECT ST_SetSRID(ST_MakePolygon(ST_MakeLine(p ORDER BY k)), gv_degrees_srid(srid))
    FROM gv_bounds(sheet) AS b,
         LATERAL (SELECT greatest(densify, 2) - 1 AS n) AS d,
         LATERAL (
             SELECT i AS k, ST_MakePoint(b.west + (b.east - b.west) * i / d.n, b.south) AS p
             FROM generate_series(0, d.n - 1) AS i
             UNION ALL
             SELECT d.n + i, ST_MakePoint(b.east, b.south + (b.north - b.south) * i / d.n)
             FROM generate_series(0, d.n - 1) AS i
             UNION ALL
             SELECT 2 * d.n + i, ST_MakePoint(b.east - (b.east - b.west) * i / d.n, b.north)
             FROM generate_series(0, d.n - 1) AS i
             UNION ALL
             SELECT 3 * d.n + i, ST_MakePoint(b.west, b.north - (b.north - b.south) * i / d.n)
             FROM generate_series(0, d.n) AS i
         ) AS corners
$$ LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE;

-- The sheets covering a polygon or multipolygon, with the share of each inside it and its
-- polygon in the area's SRID.
CREATE FUNCTION gv_cover(g geometry, scale int, mode text DEFAULT 'intersects',
                         min_overlap float8 DEFAULT 0)
RETURNS TABLE(sheet text, overlap float8, geom geometry) AS $$
    SELECT c.sheet, c.overlap, gv_sheet_geom(c.sheet, ST_SRID(g))
    FROM gv_cover(ST_AsBinary(gv_degrees(g)), scale, mode, min_overlap) AS c
$$ LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE ROWS 100;
