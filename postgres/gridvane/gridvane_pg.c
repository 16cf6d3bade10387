/* The gridvane extension: libgridvane's C interface as SQL functions. This is the one file that
 * sees the server's headers. libgridvane never throws and never aborts (every C++ exception is
 * caught inside it and turned into a gv_error), so nothing but plain C returns meet PostgreSQL's
 * error machinery here; a list the library allocated is freed by a memory-context callback,
 * so that an error or a cancel in the middle of a set leaks nothing. */
#include "postgres.h"

#include "catalog/pg_type.h"
#include "fmgr.h"
#include "funcapi.h"
#include "miscadmin.h"
#include "utils/builtins.h"
#include "utils/jsonb.h"
#include "utils/tuplestore.h"

#include <gridvane.h>

#include <math.h>
#include <string.h>

PG_MODULE_MAGIC;

/* An ERROR with the library's message: 22P02 for text that is no sheet number, 22023 for any
 * other bad value, out of memory as the server's own. */
static void
raise_gv_error(gv_error e)
{
    /* The window's messages break their lines with CR LF; the server's with LF. */
    char *message = pstrdup(gv_last_message());
    char *from = message, *to = message;

    for (; *from; ++from)
        if (!(from[0] == '\r' && from[1] == '\n'))
            *to++ = *from;
    *to = '\0';

    if (e == GV_E_MEMORY)
        ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("%s", message)));
    if (e == GV_E_INTERNAL)
        ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("%s", message)));
    ereport(ERROR,
            (errcode(e == GV_E_SHEET ? ERRCODE_INVALID_TEXT_REPRESENTATION
                                     : ERRCODE_INVALID_PARAMETER_VALUE),
             errmsg("%s", message[0] ? message : gv_error_name(e))));
}

static void
check(gv_error e)
{
    if (e != GV_OK)
        raise_gv_error(e);
}

/* A text argument as a NUL-terminated string in the current memory context. */
static char *
arg_text(FunctionCallInfo fcinfo, int n)
{
    return text_to_cstring(PG_GETARG_TEXT_PP(n));
}

/* Sets of rows are formed whole (materialize mode) into the tuplestore the caller gives. */
static Tuplestorestate *
begin_rows(FunctionCallInfo fcinfo, TupleDesc *desc)
{
    ReturnSetInfo *rsinfo;

    InitMaterializedSRF(fcinfo, 0);
    rsinfo = (ReturnSetInfo *) fcinfo->resultinfo;
    *desc = rsinfo->setDesc;
    return rsinfo->setResult;
}

/* A list of the library, freed when the memory context it belongs to goes, whatever ends the
 * call. */
typedef struct HeldList
{
    gv_list *list;
    MemoryContextCallback callback;
} HeldList;

static void
free_held_list(void *arg)
{
    HeldList *held = (HeldList *) arg;

    if (held->list)
        gv_list_free(held->list);
    held->list = NULL;
}

static HeldList *
hold_list(gv_list *list, gv_error error)
{
    HeldList *held;

    if (!list)
        raise_gv_error(error != GV_OK ? error : GV_E_MEMORY);
    held = palloc0(sizeof(HeldList));
    held->list = list;
    held->callback.func = free_held_list;
    held->callback.arg = held;
    MemoryContextRegisterResetCallback(CurrentMemoryContext, &held->callback);
    return held;
}

/* The library's interrupt check, installed around work that can take seconds: it answers a
 * pending cancel or termination, and the caller raises it with CHECK_FOR_INTERRUPTS once the
 * library has returned (an ERROR must never unwind through the library's frames). */
static int
interrupt_pending(void *data)
{
    (void) data;
    return InterruptPending ? 1 : 0;
}

static void
begin_long_work(void)
{
    gv_set_interrupt_check(interrupt_pending, NULL);
}

/* Ends the library's long work: takes the check away, acts on a cancel the library stopped
 * for, else reports the library's failure. */
static void
end_long_work(gv_error error)
{
    gv_set_interrupt_check(NULL, NULL);
    if (error == GV_E_INTERRUPTED)
        CHECK_FOR_INTERRUPTS();
}

/* Sets of sheets are returned a row at a call (value-per-call): the list is read as the
 * executor asks, each row's memory is the executor's per-row memory, so the backend's memory
 * stays flat however large the set, and a LIMIT in the select list stops the walk. The list is
 * kept in the call's multi-call memory and freed with it, whatever ends the set. */
typedef struct SheetSet
{
    HeldList *held;
    bool with_overlap;
} SheetSet;

/* First call: the list the set reads (made by `make` in the multi-call memory). */
static FuncCallContext *
begin_sheet_set(FunctionCallInfo fcinfo, gv_list *(*make)(FunctionCallInfo, gv_error *),
                bool with_overlap)
{
    FuncCallContext *funcctx;

    if (SRF_IS_FIRSTCALL())
    {
        MemoryContext old;
        SheetSet *set;
        gv_error error = GV_OK;
        gv_list *list;

        funcctx = SRF_FIRSTCALL_INIT();
        old = MemoryContextSwitchTo(funcctx->multi_call_memory_ctx);
        if (with_overlap && get_call_result_type(fcinfo, NULL, &funcctx->tuple_desc) !=
                                TYPEFUNC_COMPOSITE)
            ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                            errmsg("function returning record called in context "
                                   "that cannot accept type record")));
        if (with_overlap)
            funcctx->tuple_desc = BlessTupleDesc(funcctx->tuple_desc);
        list = make(fcinfo, &error);
        set = palloc0(sizeof(SheetSet));
        set->held = hold_list(list, error);
        set->with_overlap = with_overlap;
        funcctx->user_fctx = set;
        MemoryContextSwitchTo(old);
    }
    return SRF_PERCALL_SETUP();
}

/* The next row of a set, or the end (the list freed at once). */
static Datum
next_sheet_row(FunctionCallInfo fcinfo, FuncCallContext *funcctx)
{
    SheetSet *set = (SheetSet *) funcctx->user_fctx;
    gv_item item;

    CHECK_FOR_INTERRUPTS();
    if (set->held->list && gv_list_next(set->held->list, &item))
    {
        Datum values[2];
        bool nulls[2] = {false, false};

        values[0] = CStringGetTextDatum(item.number);
        if (!set->with_overlap)
            SRF_RETURN_NEXT(funcctx, values[0]);
        values[1] = Float8GetDatum(item.overlap);
        SRF_RETURN_NEXT(funcctx,
                        HeapTupleGetDatum(heap_form_tuple(funcctx->tuple_desc, values, nulls)));
    }
    /* A walk that ended early (memory) is an error, never a set cut short. */
    if (set->held->list)
    {
        gv_error status = gv_list_status(set->held->list);

        if (status != GV_OK)
        {
            free_held_list(set->held);
            raise_gv_error(status);
        }
    }
    free_held_list(set->held);
    SRF_RETURN_DONE(funcctx);
}

static uint32_t
mode_flags(const char *mode)
{
    uint32_t flags = 0;

    check(gv_cover_mode(mode, &flags)); /* the library's names, the library's message */
    return flags;
}

PG_FUNCTION_INFO_V1(gv_sheet_lonlat);
Datum
gv_sheet_lonlat(PG_FUNCTION_ARGS)
{
    char number[GV_OLD_NUMBER_SIZE];

    check(gv_locate(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_INT32(2),
                    PG_GETARG_BOOL(3) ? GV_OLD : 0, number, sizeof number));
    PG_RETURN_TEXT_P(cstring_to_text(number));
}

/* The same, but NULL for a point that lies on no sheet (NaN, beyond the grid), so that one such
 * row does not abort a whole UPDATE; a scale that is none, or old numbers asked at the large
 * scales, are still errors of the query. */
PG_FUNCTION_INFO_V1(gv_try_sheet_lonlat);
Datum
gv_try_sheet_lonlat(PG_FUNCTION_ARGS)
{
    char number[GV_OLD_NUMBER_SIZE];
    const gv_error e = gv_locate(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_INT32(2),
                                 PG_GETARG_BOOL(3) ? GV_OLD : 0, number, sizeof number);

    if (e == GV_E_ANGLE)
        PG_RETURN_NULL();
    check(e);
    PG_RETURN_TEXT_P(cstring_to_text(number));
}

/* The sheets of all eleven scales holding a point: scale, new number, old number (NULL for the
 * three large scales). */
PG_FUNCTION_INFO_V1(gv_sheets_lonlat);
Datum
gv_sheets_lonlat(PG_FUNCTION_ARGS)
{
    static const int32 scales[] = {1000000, 500000, 250000, 100000, 50000, 25000,
                                   10000,   5000,   2000,   1000,   500};
    const double lon = PG_GETARG_FLOAT8(0), lat = PG_GETARG_FLOAT8(1);
    TupleDesc desc;
    Tuplestorestate *rows = begin_rows(fcinfo, &desc);

    for (size_t i = 0; i < lengthof(scales); ++i)
    {
        char number[GV_NUMBER_SIZE], old[GV_OLD_NUMBER_SIZE];
        Datum values[3];
        bool nulls[3] = {false, false, false};

        check(gv_locate(lon, lat, scales[i], 0, number, sizeof number));
        values[0] = Int32GetDatum(scales[i]);
        values[1] = CStringGetTextDatum(number);
        if (gv_convert(number, old, sizeof old) == GV_OK)
            values[2] = CStringGetTextDatum(old);
        else
        {
            values[2] = (Datum) 0;
            nulls[2] = true;
        }
        tuplestore_putvalues(rows, desc, values, nulls);
    }
    return (Datum) 0;
}

PG_FUNCTION_INFO_V1(gv_convert_text);
Datum
gv_convert_text(PG_FUNCTION_ARGS)
{
    char out[GV_OLD_NUMBER_SIZE];

    check(gv_convert(arg_text(fcinfo, 0), out, sizeof out));
    PG_RETURN_TEXT_P(cstring_to_text(out));
}

PG_FUNCTION_INFO_V1(gv_normalize_text);
Datum
gv_normalize_text(PG_FUNCTION_ARGS)
{
    gv_sheet sheet;

    check(gv_sheet_read(arg_text(fcinfo, 0), &sheet));
    PG_RETURN_TEXT_P(cstring_to_text(sheet.number));
}

PG_FUNCTION_INFO_V1(gv_scale_text);
Datum
gv_scale_text(PG_FUNCTION_ARGS)
{
    gv_sheet sheet;

    check(gv_sheet_read(arg_text(fcinfo, 0), &sheet));
    PG_RETURN_INT32(sheet.denominator);
}

PG_FUNCTION_INFO_V1(gv_is_sheet_text);
Datum
gv_is_sheet_text(PG_FUNCTION_ARGS)
{
    gv_sheet sheet;

    PG_RETURN_BOOL(gv_sheet_read(arg_text(fcinfo, 0), &sheet) == GV_OK);
}

PG_FUNCTION_INFO_V1(gv_bounds_text);
Datum
gv_bounds_text(PG_FUNCTION_ARGS)
{
    gv_sheet sheet;
    TupleDesc desc;
    Tuplestorestate *rows;
    Datum values[4];
    bool nulls[4] = {false, false, false, false};

    check(gv_sheet_read(arg_text(fcinfo, 0), &sheet));
    rows = begin_rows(fcinfo, &desc);
    values[0] = Float8GetDatum(sheet.west);
    values[1] = Float8GetDatum(sheet.south);
    values[2] = Float8GetDatum(sheet.east);
    values[3] = Float8GetDatum(sheet.north);
    tuplestore_putvalues(rows, desc, values, nulls);
    return (Datum) 0;
}

/* A sheet's outline as WKB, densified by the library (gv_sheet_wkb). */
PG_FUNCTION_INFO_V1(gv_sheet_wkb_text);
Datum
gv_sheet_wkb_text(PG_FUNCTION_ARGS)
{
    const char *number = arg_text(fcinfo, 0);
    int32 points = PG_GETARG_INT32(1);
    size_t length = 0;
    bytea *wkb;
    gv_error e = gv_sheet_wkb(number, points, NULL, 0, &length);

    if (e != GV_E_BUFFER)
        check(e);
    wkb = (bytea *) palloc(VARHDRSZ + length);
    SET_VARSIZE(wkb, VARHDRSZ + length);
    check(gv_sheet_wkb(number, points, VARDATA(wkb), length, NULL));
    PG_RETURN_BYTEA_P(wkb);
}

PG_FUNCTION_INFO_V1(gv_parent_text);
Datum
gv_parent_text(PG_FUNCTION_ARGS)
{
    char out[GV_NUMBER_SIZE];

    check(gv_parent(arg_text(fcinfo, 0), PG_GETARG_INT32(1), 0, out, sizeof out));
    PG_RETURN_TEXT_P(cstring_to_text(out));
}

static gv_list *
make_children(FunctionCallInfo fcinfo, gv_error *error)
{
    return gv_contained(arg_text(fcinfo, 0), PG_GETARG_INT32(1), 0, error);
}

PG_FUNCTION_INFO_V1(gv_children_text);
Datum
gv_children_text(PG_FUNCTION_ARGS)
{
    return next_sheet_row(fcinfo, begin_sheet_set(fcinfo, make_children, false));
}

PG_FUNCTION_INFO_V1(gv_neighbours_text);
Datum
gv_neighbours_text(PG_FUNCTION_ARGS)
{
    static const char *const directions[8] = {"nw", "n", "ne", "w", "e", "sw", "s", "se"};
    char cells[8][GV_NUMBER_SIZE];
    TupleDesc desc;
    Tuplestorestate *rows;

    check(gv_neighbours(arg_text(fcinfo, 0), 0, cells[0], GV_NUMBER_SIZE));
    rows = begin_rows(fcinfo, &desc);
    for (int i = 0; i < 8; ++i)
    {
        Datum values[2];
        bool nulls[2] = {false, cells[i][0] == '\0'};

        values[0] = CStringGetTextDatum(directions[i]);
        values[1] = nulls[1] ? (Datum) 0 : CStringGetTextDatum(cells[i]);
        tuplestore_putvalues(rows, desc, values, nulls);
    }
    return (Datum) 0;
}

static gv_list *
make_region(FunctionCallInfo fcinfo, gv_error *error)
{
    return gv_region(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_FLOAT8(2),
                     PG_GETARG_FLOAT8(3), PG_GETARG_INT32(4), 0, error);
}

PG_FUNCTION_INFO_V1(gv_region_box);
Datum
gv_region_box(PG_FUNCTION_ARGS)
{
    return next_sheet_row(fcinfo, begin_sheet_set(fcinfo, make_region, false));
}

/* The sheets covering a polygon given as WKB: sheet, share of it inside. */
static gv_list *
make_cover(FunctionCallInfo fcinfo, gv_error *error)
{
    bytea *wkb = PG_GETARG_BYTEA_PP(0);
    const uint32_t flags = mode_flags(arg_text(fcinfo, 2));
    const double min_overlap = PG_GETARG_FLOAT8(3);
    gv_list *list;

    if (!(min_overlap >= 0 && min_overlap <= 1))
        ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                        errmsg("min_overlap 应为 0 到 1 之间的数：%g", min_overlap)));
    /* Reading, checking and covering a large area takes seconds: a cancel stops it. */
    begin_long_work();
    list = gv_cover(VARDATA_ANY(wkb), VARSIZE_ANY_EXHDR(wkb), PG_GETARG_INT32(1), flags,
                    min_overlap, error);
    end_long_work(*error);
    return list;
}

PG_FUNCTION_INFO_V1(gv_cover_wkb);
Datum
gv_cover_wkb(PG_FUNCTION_ARGS)
{
    return next_sheet_row(fcinfo, begin_sheet_set(fcinfo, make_cover, true));
}

PG_FUNCTION_INFO_V1(gv_params_text);
Datum
gv_params_text(PG_FUNCTION_ARGS)
{
    char json[4096];

    check(gv_params_json(arg_text(fcinfo, 0), arg_text(fcinfo, 1), 0, json, sizeof json));
    PG_RETURN_DATUM(DirectFunctionCall1(jsonb_in, CStringGetDatum(json)));
}

PG_FUNCTION_INFO_V1(gv_version_text);
Datum
gv_version_text(PG_FUNCTION_ARGS)
{
    PG_RETURN_TEXT_P(cstring_to_text(gv_version()));
}
