-- The plain-type functions: a point in Beijing, a sheet and its family, the lists.
CREATE EXTENSION gridvane;

-- One point at every scale (the point page's example of the user guide: 116.4°E, 39.9°N).
SELECT * FROM gv_sheets(116.4, 39.9);
SELECT gv_sheet(116.4, 39.9, 50000) AS new, gv_sheet(116.4, 39.9, 50000, true) AS old;
-- The edge rule: a point on a sheet's west or south edge lies in it, exactly.
SELECT gv_sheet(117, 40, 1000000) AS corner, gv_sheet(116.25, 39.5, 50000) AS edge,
       gv_sheet(116.25 - 1e-12, 39.5 - 1e-12, 50000) AS just_west_south;

-- Numbers in any form, and their conversion.
SELECT gv_convert('J50E001010') AS to_old, gv_convert('J-50-5-B') AS to_new,
       gv_normalize('j-50-5-b') AS from_old, gv_normalize('  J50E001010 ') AS trimmed,
       gv_normalize('Ｊ５０Ｅ００１０１０') AS full_width;
SELECT gv_scale('J-50-5-B') AS scale_50000, gv_scale('J50K00580922') AS scale_500,
       gv_is_sheet('J50E001010') AS sheet, gv_is_sheet('X99') AS not_a_sheet;
SELECT * FROM gv_bounds('J50E001010');
SELECT gv_parent('J50H005077', 50000) AS parent, gv_parent('J50H005077', 1000000) AS map1m;

-- A 1:100,000 sheet holds 8 x 8 sheets of 1:10,000, north to south, west to east.
SELECT count(*), min(c), max(c) FROM gv_children('J50D001005', 10000) AS c;
SELECT * FROM gv_neighbours('J50E001010');
-- At the grid's south-west corner there is nothing west or south.
SELECT * FROM gv_neighbours('A01A001001');
-- In a query's select list too.
SELECT gv_children('J50E001010', 25000);

-- 116°-117°E, 39°-40°N at 1:50,000: 24 sheets, from J50E006009 to J50E001012.
SELECT count(*), min(r), max(r) FROM gv_region(116, 39, 117, 40, 50000) AS r;

-- The cover of a polygon given as WKB: POLYGON((116 39.9, 116.3 39.9, 116.3 40, 116 40,
-- 116 39.9)), with each sheet's share inside.
SELECT sheet, round(overlap::numeric, 6) AS overlap
FROM gv_cover('\x010300000001000000050000000000000000005d403333333333f343403333333333135d403333333333f343403333333333135d4000000000000044400000000000005d4000000000000044400000000000005d403333333333f34340'::bytea, 50000);
-- Exactly the sheet J50E001010: that sheet alone, whole, in every mode.
SELECT m, array_agg(sheet), array_agg(overlap)
FROM unnest(ARRAY['intersects', 'within', 'centre']) AS m,
     gv_cover('\x010300000001000000050000000000000000105d40abaaaaaaaaea43400000000000205d40abaaaaaaaaea43400000000000205d4000000000000044400000000000105d4000000000000044400000000000105d40abaaaaaaaaea4340'::bytea, 50000, m)
GROUP BY m ORDER BY m;

-- A sheet's parameters: the zone, the central meridian and a corner on CGCS2000 and on the
-- Beijing 1954 ellipsoid.
SELECT p->>'ellipsoid' AS ellipsoid, p->>'zone' AS zone, p->>'central_meridian_seconds' AS cm,
       p->'corners'->0->>'name' AS corner, round((p->'corners'->0->>'x')::numeric, 3) AS x,
       round((p->'corners'->0->>'y')::numeric, 3) AS y
FROM unnest(ARRAY['CGCS2000', 'Beijing1954']) AS e, gv_params('J50E001001', e) AS p;

SELECT gv_version() ~ '^[0-9]+\.[0-9]+$' AS version;

-- NULL in, NULL out.
SELECT gv_sheet(NULL, 39.9, 50000) IS NULL AS sheet, gv_convert(NULL) IS NULL AS convert;
