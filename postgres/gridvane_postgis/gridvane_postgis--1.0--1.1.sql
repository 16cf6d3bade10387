-- gridvane_postgis 1.1: a projected SRID asked of a sheet polygon is refused with a hint that
-- fits an output (the polygon is made in degrees and transformed after).
\echo Use "ALTER EXTENSION gridvane_postgis UPDATE TO '1.1'" to load this file. \quit

CREATE OR REPLACE FUNCTION gv_degrees_srid(srid int)
RETURNS int AS $$
BEGIN
    IF srid = 0 OR srid IN (4490, 4326, 4214, 4610) OR EXISTS (
        SELECT 1 FROM spatial_ref_sys AS s
        WHERE s.srid = gv_degrees_srid.srid AND proj4text LIKE '%+proj=longlat%') THEN
        RETURN srid;
    END IF;
    RAISE EXCEPTION 'SRID % 不是经纬度坐标系：图幅多边形按经纬度画出', srid
        USING ERRCODE = '22023',
              HINT = format('要投影坐标时再换算：ST_Transform(gv_sheet_geom(sheet), %s)', srid);
END
$$ LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE;
