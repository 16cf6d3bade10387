-- The PostGIS wrappers: points, sheet polygons, the cover against PostGIS's own predicates.
CREATE EXTENSION postgis;
CREATE EXTENSION gridvane;
CREATE EXTENSION gridvane_postgis;
CREATE FUNCTION try(query text) RETURNS text AS $$
BEGIN
    EXECUTE query;
    RETURN 'ok';
EXCEPTION WHEN OTHERS THEN
    RETURN SQLSTATE || ' ' || SQLERRM;
END
$$ LANGUAGE plpgsql;

-- Points in any geographic SRID, or none.
SELECT gv_sheet(ST_SetSRID(ST_MakePoint(116.4, 39.9), 4490), 50000) AS cgcs2000,
       gv_sheet(ST_SetSRID(ST_MakePoint(116.4, 39.9), 4214), 50000, true) AS beijing1954,
       gv_sheet(ST_MakePoint(116.4, 39.9), 50000) AS no_srid;

-- A sheet as a polygon: its edges, its SRID, points along each edge when asked.
SELECT ST_AsText(gv_sheet_geom('J-50-5-B')) AS polygon, ST_SRID(gv_sheet_geom('J-50-5-B')) AS srid;
SELECT ST_NPoints(g) AS points, ST_SRID(g) AS srid, ST_IsValid(g) AS valid,
       ST_Equals(g, gv_sheet_geom('J50E001010', 4326)) AS same_area
FROM gv_sheet_geom('J50E001010', 4326, 5) AS g;
-- The densified edges are the library's: every point on the sheet's boundary, the corners exact.
SELECT count(*) AS points,
       bool_and(ST_Intersects(ST_Boundary(ST_MakeEnvelope(b.west, b.south, b.east, b.north)),
                              ST_SetSRID(d.geom, 0))) AS on_edges
FROM gv_bounds('J50E001010') AS b,
     ST_DumpPoints(gv_sheet_geom('J50E001010', 4490, 5)) AS d;
SELECT ST_Equals(gv_sheet_geom('J50E001010'),
                 ST_MakeEnvelope(b.west, b.south, b.east, b.north, 4490)) AS envelope
FROM gv_bounds('J50E001010') AS b;

-- The cover of two townships (one with a hole) equals PostGIS's own answer over the sheets of
-- the bounding box: interiors meeting (ST_Relate 'T********') for intersects, the sheet covered
-- by the area for within; at four scales.
CREATE TABLE area AS SELECT ST_GeomFromText('
MULTIPOLYGON(((116.5 39.86,116.5 39.872282,116.5 39.884098,116.5 39.895482,116.5 39.90692,116.5 39.918905,116.5 39.931436,116.5 39.943752,116.5 39.954459,116.5 39.962047,116.493572 39.965573,116.47443 39.96519,116.45569 39.962257,116.439144 39.958931,116.425449 39.957399,116.414024 39.959042,116.40349 39.963908,116.392418 39.970715,116.38 39.977392,116.366324 39.981927,116.352159 39.983157,116.338375 39.981169,116.325338 39.977142,116.31261 39.972725,116.299145 39.969236,116.283907 39.967044,116.266607 39.965406,116.248185 39.962816,116.230742 39.957689,116.216902 39.949078,116.20883 39.937083,116.207338 39.922801,116.211474 39.907844,116.218815 39.893688,116.22636 39.881131,116.231659 39.870123,116.233707 39.86,116.233221 39.849984,116.232197 39.839672,116.232948 39.829266,116.237053 39.819418,116.244681 39.810782,116.254573 39.803516,116.264665 39.797008,116.27306 39.790008,116.278899 39.781141,116.282738 39.769588,116.286296 39.755618,116.29169 39.740693,116.300525 39.727062,116.313267 39.716988,116.329131 39.71192,116.346533 39.711955,116.363831 39.715849,116.38 39.721552,116.394911 39.72706,116.409116 39.731204,116.423268 39.734047,116.437521 39.736731,116.451228 39.740855,116.463145 39.747672,116.47204 39.757472,116.477441 39.769422,116.480116 39.78191,116.482004 39.793238,116.485584 39.802334,116.492886 39.809163,116.5 39.814678,116.5 39.820342,116.5 39.827471,116.5 39.836705,116.5 39.847825,116.5 39.86),(116.3752 39.88,116.364158 39.872195,116.361993 39.862845,116.352903 39.855702,116.34 39.850672,116.326394 39.854378,116.320407 39.864717,116.311745 39.870871,116.3096 39.88,116.303551 39.891776,116.315607 39.899027,116.327799 39.902975,116.34 39.90184,116.351498 39.901651,116.366793 39.900899,116.372352 39.890452,116.3752 39.88)),((116.796843 39.86,116.795358 39.871967,116.795205 39.884097,116.795391 39.896657,116.793865 39.90936,116.788474 39.921277,116.777979 39.931143,116.76267 39.937921,116.744332 39.941375,116.725564 39.94234,116.708789 39.942535,116.695363 39.943951,116.685188 39.948069,116.676941 39.955247,116.668784 39.964545,116.659195 39.974098,116.64755 39.981871,116.634187 39.986484,116.62 39.987738,116.605798 39.98662,116.59179 39.984791,116.577481 39.983772,116.562038 39.984214,116.544936 39.985561,116.526545 39.986257,116.508322 39.984404,116.5 39.978569,116.5 39.968399,116.5 39.95476,116.5 39.939388,116.5 39.924197,116.5 39.910578,116.5 39.898988,116.5 39.88898,116.5 39.879624,116.5 39.870075,116.5 39.86,116.5 39.849669,116.5 39.839671,116.5 39.83044,116.5 39.821857,116.5 39.813155,116.5 39.803223,116.5 39.791177,116.5 39.776924,116.5 39.761434,116.5 39.74655,116.507229 39.734379,116.521188 39.726505,116.538323 39.723377,116.556601 39.724134,116.574303 39.726975,116.590594 39.729918,116.6056 39.731618,116.62 39.731898,116.634385 39.731754,116.648746 39.732837,116.662374 39.736649,116.674221 39.743803,116.683555 39.753691,116.690545 39.764693,116.696455 39.774832,116.703281 39.782585,116.712958 39.787492,116.72648 39.790309,116.743326 39.792644,116.761502 39.796277,116.778211 39.802455,116.790889 39.811485,116.798164 39.822764,116.800331 39.835198,116.799117 39.847777,116.796843 39.86)))', 4490) AS g;
-- PostGIS's answer: the sheets of the bounding box that the predicate keeps.
CREATE FUNCTION postgis_cover(g geometry, scale int, mode text) RETURNS SETOF text AS $$
    SELECT s FROM gv_region(ST_XMin(g), ST_YMin(g), ST_XMax(g), ST_YMax(g), scale) AS s
    WHERE CASE mode WHEN 'intersects' THEN ST_Relate(gv_sheet_geom(s), g, 'T********')
                    ELSE ST_CoveredBy(gv_sheet_geom(s), g) END
$$ LANGUAGE sql;
SELECT scale, mode, (SELECT count(*) FROM gv_cover(g, scale, mode)) AS sheets,
       (SELECT count(*) FROM (
            (SELECT sheet FROM gv_cover(g, scale, mode) EXCEPT SELECT postgis_cover(g, scale, mode))
            UNION ALL
            (SELECT postgis_cover(g, scale, mode) EXCEPT SELECT sheet FROM gv_cover(g, scale, mode))
        ) AS d) AS differences
FROM area, unnest(ARRAY[100000, 50000, 25000, 10000]) AS scale,
     unnest(ARRAY['intersects', 'within']) AS mode
ORDER BY scale DESC, mode;
-- The share inside agrees with PostGIS's areas (in degrees, as the cover measures them).
SELECT max(abs(c.overlap - ST_Area(ST_Intersection(c.geom, area.g)) / ST_Area(c.geom))) < 1e-9
       AS overlaps_agree
FROM area, gv_cover(area.g, 25000) AS c;
-- A polygon exactly on a sheet gives that sheet alone.
SELECT sheet, overlap, ST_Equals(geom, gv_sheet_geom('J50E001010')) AS same
FROM gv_cover(gv_sheet_geom('J50E001010'), 50000);

-- Refusals: a projected SRID (with the hint to transform first), a geometry that is no point.
SELECT try('SELECT gv_sheet(ST_SetSRID(ST_MakePoint(500000, 4400000), 4547), 50000)');
SELECT try('SELECT * FROM gv_cover(ST_SetSRID(''POLYGON((0 0,1 0,1 1,0 0))''::geometry, 3857), 50000)');
SELECT try('SELECT gv_sheet_geom(''J50E001010'', 4547)');
SELECT try('SELECT gv_sheet(''LINESTRING(116 39, 117 40)''::geometry, 50000)');
SELECT try('SELECT * FROM gv_cover(''LINESTRING(116 39, 117 40)''::geometry, 50000)');
\set VERBOSITY default
\set SHOW_CONTEXT never
SELECT gv_sheet(ST_SetSRID(ST_MakePoint(500000, 4400000), 4547), 50000);
-- A projected SRID asked of a sheet polygon: the hint is to transform the polygon after.
SELECT gv_sheet_geom('J50E001010', 4547);
-- Still answering.
SELECT gv_sheet(ST_MakePoint(116.4, 39.9), 50000);

-- A cover that would take many seconds ends at a cancel (here the statement's time-out), not
-- at its end: a comb of 100,000 teeth at 1:500.
CREATE TABLE comb AS
SELECT ST_SetSRID(ST_MakePolygon(ST_MakeLine(p ORDER BY k)), 4490) AS g
FROM (SELECT 0 AS k, ST_MakePoint(100, 30) AS p
      UNION ALL SELECT 1, ST_MakePoint(102, 30)
      UNION ALL
      SELECT 2 + 4 * (99999 - i) + j,
             ST_MakePoint(100 + (i + CASE WHEN j < 2 THEN 0.5 ELSE 0 END) * 2 / 100000.0,
                          CASE WHEN j IN (0, 3) THEN 30.1 ELSE 31 END)
      FROM generate_series(0, 99999) AS i, generate_series(0, 3) AS j
      UNION ALL SELECT 400002, ST_MakePoint(100, 30)) AS points;
SELECT ST_NPoints(g), ST_IsValid(g) FROM comb;
SET statement_timeout = '1s';
SELECT count(*) FROM comb, gv_cover(comb.g, 500);
RESET statement_timeout;
-- The backend goes on answering.
SELECT gv_sheet(ST_MakePoint(116.4, 39.9), 50000);

-- An installation of 1.0 is brought to the current version in place, its polygons the library's.
DROP EXTENSION gridvane_postgis;
CREATE EXTENSION gridvane_postgis VERSION '1.0';
ALTER EXTENSION gridvane_postgis UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'gridvane_postgis';
SELECT ST_NPoints(gv_sheet_geom('J50E001010', 4490, 5)) AS points,
       ST_AsText(gv_sheet_geom('J-50-5-B')) AS polygon;
