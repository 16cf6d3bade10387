/* A user's program on libgridvane: questions from standard input, one a line, fields separated
 * by TABs; answers on standard output, one line each (lists: a count line, then a line an item).
 * A failure is answered "ERR <error name> <message>".
 *   locate  LON LAT DENOMINATOR FLAGS        FLAGS: a combination of o (old) and w (window rule), or -
 *   sheet   TEXT
 *   convert TEXT
 *   parent  TEXT DENOMINATOR FLAGS
 *   neighbours TEXT FLAGS
 *   region  WEST SOUTH EAST NORTH DENOMINATOR FLAGS
 *   contained TEXT DENOMINATOR FLAGS
 *   cover   DENOMINATOR FLAGS MIN_OVERLAP WKT   FLAGS: o, i (within), c (centre), or -
 *   ellipsoid NAME
 *   forward NAME CENTRAL_MERIDIAN LON LAT
 *   inverse NAME CENTRAL_MERIDIAN X Y
 * Written in C99 against gridvane.h alone. */
#include <gridvane.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char *fields[8];

static int split(char *line) {
    int n = 0;
    char *p = line;
    while (n < 8) {
        fields[n++] = p;
        p = strchr(p, '\t');
        if (!p)
            break;
        *p++ = '\0';
    }
    return n;
}

static uint32_t flagsOf(const char *text) {
    uint32_t f = 0;
    for (; *text; ++text) {
        if (*text == 'o')
            f |= GV_OLD;
        else if (*text == 'w')
            f |= GV_WINDOW_RULE;
        else if (*text == 'i')
            f |= GV_COVER_WITHIN;
        else if (*text == 'c')
            f |= GV_COVER_CENTRE;
    }
    return f;
}

static void error(gv_error e) {
    printf("ERR %s %s\n", gv_error_name(e), gv_last_message());
}

static void list(gv_list *l, gv_error e) {
    gv_item item;
    if (!l) {
        error(e);
        return;
    }
    printf("%lld\n", (long long)gv_list_count(l));
    while (gv_list_next(l, &item))
        printf("%s %.17g %.17g %.17g %.17g %.17g\n", item.number, item.west, item.south, item.east,
               item.north, item.overlap);
    gv_list_free(l);
}

int main(void) {
    static char line[1 << 20];
    while (fgets(line, sizeof line, stdin)) {
        size_t len = strlen(line);
        int n;
        gv_error e = GV_OK;
        while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'))
            line[--len] = '\0';
        n = split(line);
        if (strcmp(fields[0], "locate") == 0 && n == 5) {
            char number[GV_OLD_NUMBER_SIZE];
            e = gv_locate(atof(fields[1]), atof(fields[2]), atoi(fields[3]), flagsOf(fields[4]),
                          number, sizeof number);
            if (e == GV_OK)
                printf("%s\n", number);
        } else if (strcmp(fields[0], "sheet") == 0 && n == 2) {
            gv_sheet s;
            e = gv_sheet_read(fields[1], &s);
            if (e == GV_OK)
                printf("%s %s %d %.17g %.17g %.17g %.17g\n", s.number,
                       s.old_number[0] ? s.old_number : "-", (int)s.denominator, s.west, s.south,
                       s.east, s.north);
        } else if (strcmp(fields[0], "convert") == 0 && n == 2) {
            char out[GV_OLD_NUMBER_SIZE];
            e = gv_convert(fields[1], out, sizeof out);
            if (e == GV_OK)
                printf("%s\n", out);
        } else if (strcmp(fields[0], "parent") == 0 && n == 4) {
            char out[GV_OLD_NUMBER_SIZE];
            e = gv_parent(fields[1], atoi(fields[2]), flagsOf(fields[3]), out, sizeof out);
            if (e == GV_OK)
                printf("%s\n", out);
        } else if (strcmp(fields[0], "neighbours") == 0 && n == 3) {
            char out[8][GV_OLD_NUMBER_SIZE];
            int i;
            e = gv_neighbours(fields[1], flagsOf(fields[2]), &out[0][0], GV_OLD_NUMBER_SIZE);
            if (e == GV_OK) {
                for (i = 0; i < 8; ++i)
                    printf("%s%s", i ? " " : "", out[i][0] ? out[i] : "-");
                printf("\n");
            }
        } else if (strcmp(fields[0], "region") == 0 && n == 7) {
            gv_list *l = gv_region(atof(fields[1]), atof(fields[2]), atof(fields[3]),
                                   atof(fields[4]), atoi(fields[5]), flagsOf(fields[6]), &e);
            list(l, e);
            continue;
        } else if (strcmp(fields[0], "contained") == 0 && n == 4) {
            gv_list *l = gv_contained(fields[1], atoi(fields[2]), flagsOf(fields[3]), &e);
            list(l, e);
            continue;
        } else if (strcmp(fields[0], "cover") == 0 && n == 5) {
            gv_list *l = gv_cover(fields[4], strlen(fields[4]), atoi(fields[1]),
                                  flagsOf(fields[2]) | GV_WKT, atof(fields[3]), &e);
            list(l, e);
            continue;
        } else if (strcmp(fields[0], "params") == 0 && n == 4) {
            char out[4096];
            e = gv_params_json(fields[1], fields[2], flagsOf(fields[3]), out, sizeof out);
            if (e == GV_OK)
                printf("%s\n", out);
        } else if (strcmp(fields[0], "ellipsoid") == 0 && n == 2) {
            gv_ellipsoid el;
            e = gv_ellipsoid_find(fields[1], &el);
            if (e == GV_OK)
                printf("%.17g %.17g\n", el.a, el.f);
        } else if ((strcmp(fields[0], "forward") == 0 || strcmp(fields[0], "inverse") == 0) &&
                   n == 5) {
            gv_ellipsoid el;
            double u = 0, v = 0, c = 0;
            e = gv_ellipsoid_find(fields[1], &el);
            if (e == GV_OK) {
                if (fields[0][0] == 'f')
                    e = gv_gk_forward(&el, atof(fields[2]), atof(fields[3]), atof(fields[4]), &u,
                                      &v, &c);
                else
                    e = gv_gk_inverse(&el, atof(fields[2]), atof(fields[3]), atof(fields[4]), &u,
                                      &v, &c);
            }
            if (e == GV_OK)
                printf("%.17g %.17g %.17g\n", u, v, c);
        } else {
            printf("ERR question\n");
            continue;
        }
        if (e != GV_OK)
            error(e);
        fflush(stdout);
    }
    return 0;
}
