-- Every rejection: an ERROR with the library's message and SQLSTATE 22P02 (text that is no
-- sheet number) or 22023 (any other bad value), and the server answers after all of them.
CREATE EXTENSION IF NOT EXISTS gridvane;
CREATE FUNCTION try(query text) RETURNS text AS $$
BEGIN
    EXECUTE query;
    RETURN 'ok';
EXCEPTION WHEN OTHERS THEN
    RETURN SQLSTATE || ' ' || SQLERRM;
END
$$ LANGUAGE plpgsql;

SELECT what, try(q) FROM (VALUES
    -- points
    ('latitude 95', 'SELECT gv_sheet(116.4, 95, 50000)'),
    ('longitude 200', 'SELECT gv_sheet(200, 39.9, 50000)'),
    ('NaN', 'SELECT gv_sheet(''NaN'', 39.9, 50000)'),
    ('infinity', 'SELECT gv_sheet(116.4, ''Infinity'', 50000)'),
    ('unknown scale', 'SELECT gv_sheet(116.4, 39.9, 12345)'),
    ('no old number at 1:2000', 'SELECT gv_sheet(116.4, 39.9, 2000, true)'),
    ('NaN, all scales', 'SELECT * FROM gv_sheets(116.4, ''NaN'')'),
    -- sheet numbers
    ('not a sheet', 'SELECT gv_convert(''X99'')'),
    ('empty text', 'SELECT gv_convert('''')'),
    ('convert 1:2000', 'SELECT gv_convert(''J50I015231'')'),
    ('row beyond the scale', 'SELECT gv_normalize(''J50E999999'')'),
    ('bad old part', 'SELECT gv_scale(''J-50-5-Z'')'),
    ('bounds of a word', 'SELECT * FROM gv_bounds(''hello'')'),
    ('parent of a larger scale', 'SELECT gv_parent(''J50E001010'', 10000)'),
    ('parent, unknown scale', 'SELECT gv_parent(''J50E001010'', 7)'),
    ('children of a smaller scale', 'SELECT * FROM gv_children(''J50E001010'', 100000)'),
    ('neighbours of a short number', 'SELECT * FROM gv_neighbours(''J50E0010'')'),
    ('unknown ellipsoid', 'SELECT gv_params(''J50E001010'', ''no such ellipsoid'')'),
    ('params, zone 99', 'SELECT gv_params(''J99E001010'')'),
    -- rectangles and areas
    ('rectangle east of west', 'SELECT * FROM gv_region(117, 39, 116, 40, 50000)'),
    ('rectangle, unknown scale', 'SELECT * FROM gv_region(116, 39, 117, 40, 3)'),
    ('one byte of WKB', 'SELECT * FROM gv_cover(''\x00''::bytea, 50000)'),
    ('truncated WKB', 'SELECT * FROM gv_cover(''\x0103000000010000000500''::bytea, 50000)'),
    ('WKB point', 'SELECT * FROM gv_cover(''\x01010000000000000000005d400000000000804340''::bytea, 50000)'),
    ('unknown mode', 'SELECT * FROM gv_cover(''\x010300000001000000050000000000000000005d403333333333f343403333333333135d403333333333f343403333333333135d4000000000000044400000000000005d4000000000000044400000000000005d403333333333f34340''::bytea, 50000, ''sideways'')'),
    ('overlap above 1', 'SELECT * FROM gv_cover(''\x010300000001000000050000000000000000005d403333333333f343403333333333135d403333333333f343403333333333135d4000000000000044400000000000005d4000000000000044400000000000005d403333333333f34340''::bytea, 50000, ''intersects'', 2)')
) AS t(what, q);

-- Still answering.
SELECT gv_sheet(116.4, 39.9, 50000);
