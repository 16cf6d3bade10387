/* gridvane.h: the C interface of libgridvane, the sheet numbers of China's national
 * basic-scale topographic maps (1:1,000,000 to 1:500).
 *
 * Coordinates are decimal degrees, longitude first. Scales are denominators: 1000000 500000
 * 250000 100000 50000 25000 10000 5000 2000 1000 500. A point lies in the sheet whose west and
 * south edges it lies on or east and north of; GV_WINDOW_RULE gives the window's answer (whole
 * seconds first). Every function that can fail returns gv_error and puts its results in
 * out-parameters, which hold nothing usable on failure; gv_last_message() then gives the
 * message the window or the command line would show (Chinese, UTF-8), kept per thread until
 * that thread's next call. Text is UTF-8 and NUL-terminated. Every function is thread-safe,
 * prints nothing and never aborts the calling process. The ABI is that of libgridvane.so.1. */
#ifndef GRIDVANE_H
#define GRIDVANE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(GRIDVANE_BUILDING_DLL)
#    define GV_API __declspec(dllexport)
#  elif defined(GRIDVANE_STATIC)
#    define GV_API
#  else
#    define GV_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define GV_API __attribute__((visibility("default")))
#else
#  define GV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define GV_NUMBER_SIZE 16
#define GV_OLD_NUMBER_SIZE 32

typedef enum gv_error {
    GV_OK = 0,
    GV_E_ANGLE,      /* a coordinate that is not finite or lies outside the grid */
    GV_E_SCALE,      /* a denominator that is none of the eleven */
    GV_E_SHEET,      /* text that is not a sheet number; gv_last_message() names the field */
    GV_E_NO_OLD,     /* an old number asked for a 1:2,000, 1:1,000 or 1:500 sheet */
    GV_E_BUFFER,     /* an output buffer too small */
    GV_E_ARGUMENT,   /* a value out of its range: a count or stride whose slots overflow the
                        address space, a min_overlap outside 0..1 */
    GV_E_GEOMETRY,   /* a geometry that cannot be read or used (gv_last_message() says why) */
    GV_E_MEMORY,     /* memory ran out */
    GV_E_INTERRUPTED, /* the thread's interrupt check (gv_set_interrupt_check) asked to stop */
    GV_E_SELF_INTERSECTION, /* an area whose edges cross: a ring crosses itself or another ring
                               (a make-valid step, such as GEOS's, can mend it) */
    GV_E_OUTSIDE_GRID,      /* an area beyond the sheet grid (180°W to 180°E, 0° to 88°N) */
    GV_E_NULL,              /* a pointer the call needs is NULL (the message names it) */
    GV_E_FLAGS,             /* flags the function does not take, or two that exclude each other */
    GV_E_ELLIPSOID,         /* no ellipsoid of that name, or values no projection can use */
    GV_E_INTERNAL           /* an unexpected failure inside the library: a fault to report */
} gv_error;

enum { GV_OLD = 1u << 0,          /* old (hyphenated) numbers instead of new ones */
       GV_WINDOW_RULE = 1u << 1,  /* the window's whole-second rule */
       GV_WKT = 1u << 2,          /* geometry given as WKT text (default: WKB) */
       GV_COVER_WITHIN = 1u << 3, /* cover: only sheets wholly inside the area */
       GV_COVER_CENTRE = 1u << 4, /* cover: sheets whose centre lies in the area */
       GV_SHORT_NAME = 1u << 5    /* gv_column_name: the Shapefile form (10 characters) */ };

GV_API const char *gv_version(void);                 /* "1.30" etc. */
GV_API const char *gv_last_message(void);            /* "" when the thread's last call succeeded */
GV_API const char *gv_error_name(gv_error e);        /* "GV_E_SHEET" etc. */

/* The sheet grid every function answers on: from 180°W to 180°E and from the equator to 88°N (the
   1:1,000,000 rows A to V). A point on its east or north edge has no sheet (GV_E_ANGLE). */
#define GV_GRID_WEST (-180.0)
#define GV_GRID_EAST 180.0
#define GV_GRID_SOUTH 0.0
#define GV_GRID_NORTH 88.0

/* The eleven scales, i from 0: 1000000, 500000 … 500; 0 after the last. */
GV_API int32_t gv_scale_at(size_t i);
/* A scale written as surveyors write it: "50000", "1:50000", "1：50000", "1:5万", "1：2.5万",
   "1：100万", "5千" (UTF-8; blanks around it allowed). GV_E_SCALE for any other text. */
GV_API gv_error gv_scale_parse(const char *text, int32_t *denominator);
/* A scale's short name: "1：100万" … "1：2.5万", "1：1万", "1：5000" … "1：500"; "" for none. */
GV_API const char *gv_scale_name(int32_t denominator);

/* Which sheet holds a point. */
GV_API gv_error gv_locate(double lon, double lat, int32_t denominator, uint32_t flags,
                   char *number, size_t size);
/* The same for n points: number i at numbers + i * stride; errors may be NULL. Returns GV_OK when
   every point was placed, else the first error (the other points are still placed). */
GV_API gv_error gv_locate_many(size_t n, const double *lon, const double *lat, int32_t denominator,
                        uint32_t flags, char *numbers, size_t stride, gv_error *errors);

/* One sheet. Any form the window reads (new or old, lower case, blanks, full-width). */
typedef struct gv_sheet {
    char number[GV_NUMBER_SIZE];          /* new number, canonical */
    char old_number[GV_OLD_NUMBER_SIZE];  /* "" for the large scales */
    int32_t denominator;
    double west, south, east, north;      /* degrees */
} gv_sheet;
GV_API gv_error gv_sheet_read(const char *text, gv_sheet *sheet);
GV_API gv_error gv_convert(const char *number, char *out, size_t size);   /* new <-> old */
/* The sheet of a smaller scale (larger denominator) that holds this one. */
GV_API gv_error gv_parent(const char *number, int32_t denominator, uint32_t flags, char *out, size_t size);
/* The name of a column of sheet numbers at a scale, as every face names it: "sheet_50000" for new
   numbers, "old_50000" with GV_OLD; with GV_SHORT_NAME "S50000" and "O50000". GV_E_NO_OLD for
   old numbers at 1:2,000 and larger. */
GV_API gv_error gv_column_name(int32_t denominator, uint32_t flags, char *out, size_t size);
/* A row of the sheet index (接图表) as every face writes it, from a sheet number (any form) and the
   sheet's share inside an area (1 for a rectangle's or a sheet's own sheets). */
typedef struct gv_index_row {
    char number[GV_NUMBER_SIZE];          /* new */
    char old_number[GV_OLD_NUMBER_SIZE];  /* "" at 1:2,000 and larger */
    int32_t scale;                        /* denominator */
    double west, south, east, north;      /* degrees */
    int32_t row, col;                     /* the number's row and column digits */
    char map1m[GV_NUMBER_SIZE];           /* the 1:1,000,000 sheet, "J50" */
    int32_t zone6, zone3;                 /* the Gauss-Krueger zones of the sheet's centre */
    char relation[8];                     /* "inside" (overlap exactly 1) or "partial" */
    double overlap;                       /* the share, settled as in gv_item */
} gv_index_row;
GV_API gv_error gv_index_row_of(const char *number, double overlap, gv_index_row *row);
/* The sheet index's column names in order, i from 0: new old scale west south east north row col
   map1m zone6 zone3 relation overlap (each within a Shapefile's ten characters); NULL after the
   last. */
GV_API const char *gv_index_column(size_t i);
/* A sheet's outline as a WKB polygon (little-endian, lon/lat degrees): the closed ring from the
   south-west corner counter-clockwise, each edge with points_per_edge points (2 to 100000; fewer
   are taken as 2), its corners exact. *length (when not NULL) receives the size the polygon
   takes, also when out is too small (GV_E_BUFFER). */
GV_API gv_error gv_sheet_wkb(const char *number, int32_t points_per_edge, void *out, size_t size,
                             size_t *length);
/* The eight neighbours: nw n ne w e sw s se, each at out + i * stride, "" where none. */
GV_API gv_error gv_neighbours(const char *number, uint32_t flags, char *out, size_t stride);

/* Lists: the sheets of a rectangle, of a sheet, or covering an area, read one at a time. */
typedef struct gv_list gv_list;
typedef struct gv_item {
    const char *number;                    /* valid until the next gv_list_next */
    double west, south, east, north;       /* degrees */
    double overlap;                        /* share of the sheet's area (in degrees) inside the
                                              area or the rectangle, 0..1; exactly 1 for a sheet
                                              that lies inside (a share within 1e-9 of the whole
                                              counts as whole), and for a sheet's own sheets */
} gv_item;
GV_API gv_list *gv_region(double west, double south, double east, double north, int32_t denominator,
                   uint32_t flags, gv_error *error);
GV_API gv_list *gv_contained(const char *number, int32_t denominator, uint32_t flags, gv_error *error);
/* The sheets covering a polygon or multipolygon (holes respected), given as WKB, or as WKT with
   GV_WKT; lon/lat degrees, edges straight in lon/lat. Default: sheets whose interior meets the
   area's interior (touching an edge or a corner is not enough); GV_COVER_WITHIN: the sheet lies
   wholly in the area (boundary included); GV_COVER_CENTRE: its centre does. min_overlap (0..1)
   further drops sheets with less of their area inside. */
/* The flags of a cover mode named as every face names it (any case): "intersects" (0), "within"
   (GV_COVER_WITHIN), "centre" or "center" (GV_COVER_CENTRE); GV_E_ARGUMENT for any other name. */
GV_API gv_error gv_cover_mode(const char *name, uint32_t *flags);
/* Whether gv_cover can take the area (WKB, or WKT with GV_WKT), without covering it: the same
   refusals, at the cost of reading the geometry once. */
GV_API gv_error gv_area_check(const void *geometry, size_t size, uint32_t flags);
/* An area read and checked once, to be covered at several scales (gv_cover_area): the same
   refusals as gv_cover's. Free it with gv_area_free; it may be covered from many threads. */
typedef struct gv_area gv_area;
GV_API gv_area *gv_area_read(const void *geometry, size_t size, uint32_t flags, gv_error *error);
GV_API gv_list *gv_cover_area(const gv_area *area, int32_t denominator, uint32_t flags,
                              double min_overlap, gv_error *error);
GV_API void gv_area_free(gv_area *area);
GV_API gv_list *gv_cover(const void *geometry, size_t size, int32_t denominator, uint32_t flags,
                  double min_overlap, gv_error *error);
GV_API int64_t gv_list_count(const gv_list *list);   /* known before the first item */
GV_API int gv_list_next(gv_list *list, gv_item *item);  /* 1 while items remain, then 0 */
/* Why gv_list_next gave 0: GV_OK at the list's end (or while items remain), else the failure
   that ended the walk early (GV_E_MEMORY, GV_E_INTERNAL; GV_E_NULL for a NULL list or item). */
GV_API gv_error gv_list_status(const gv_list *list);
GV_API void gv_list_free(gv_list *list);

/* Stopping long work. Work that can take seconds (reading and checking an area and finding its
   sheets in gv_cover) calls `check(data)` now and then (at least every few milliseconds) on the
   calling thread; when it returns nonzero, the call ends with GV_E_INTERRUPTED and allocates
   nothing. The check is kept per thread until replaced; NULL removes it. It must not unwind
   (longjmp or throw) through the library: it only answers, and the caller acts on the result,
   as a database backend does with its cancel request or Python with a pending Ctrl+C. */
typedef int (*gv_interrupt_check)(void *data);
GV_API void gv_set_interrupt_check(gv_interrupt_check check, void *data);

/* Geodesy: the ellipsoids of the window's list, and Gauss-Krüger. */
typedef struct gv_ellipsoid { double a; double f; } gv_ellipsoid;   /* metres; flattening */
/* "CGCS2000", "Beijing1954", "Xian1980", "WGS84", or any name or position of the window's list. */
GV_API gv_error gv_ellipsoid_find(const char *name, gv_ellipsoid *e);
GV_API gv_error gv_gk_forward(const gv_ellipsoid *e, double central_meridian, double lon, double lat,
                       double *x, double *y, double *convergence);   /* metres; degrees */
GV_API gv_error gv_gk_inverse(const gv_ellipsoid *e, double central_meridian, double x, double y,
                       double *lon, double *lat, double *convergence);
/* x is northing, y easting with 500 km added (the sheets' convention); no zone prefix. The inverse
   refuses (GV_E_ANGLE) a northing beyond the pole and an easting more than 1,000 km from the
   central meridian, where its series do not hold; an easting still carrying its zone number is
   told so in the message. */

/* A sheet's parameters (corners in seconds with their Gauss-Krüger coordinates, central meridian,
   zone, convergence, area, edge lengths on the map) on an ellipsoid named as for
   gv_ellipsoid_find (NULL: CGCS2000), as one JSON object, the one gridvane-cli params --format
   json prints; GV_OLD shows the old number. About 1 KB: GV_E_BUFFER when `size` is too small. */
GV_API gv_error gv_params_json(const char *number, const char *ellipsoid, uint32_t flags,
                               char *out, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* GRIDVANE_H */
