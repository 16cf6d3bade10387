#!/usr/bin/env bash
# Runs a command against a PostgreSQL 15 server of its own: a new cluster in a temporary folder,
# reached through a Unix socket only, with the gridvane extensions installed in a private copy
# of the server's tree (nothing is installed into the system). The server is stopped and the
# folder removed when the command ends, whatever ends it.
#
#   throwaway_server.sh EXTENSIONS_DIR LIBRARY_DIR -- COMMAND [ARGS...]
#
# EXTENSIONS_DIR holds gridvane.so and the extensions' control and SQL files; LIBRARY_DIR holds
# libgridvane.so.1. The command runs with PGHOST, PGPORT, PGUSER and PGDATABASE set, and with
# PG_BINDIR naming the server's programs (psql, pg_regress's --bindir).
set -euo pipefail

extensions=$(cd "$1" && pwd)
library_given=$(cd "$2" && pwd)
shift 2
[ "${1:-}" = "--" ] && shift

pgbin=$(pg_config --bindir)
sharedir=$(pg_config --sharedir)
pkglibdir=$(pg_config --pkglibdir)

root=$(mktemp -d "${TMPDIR:-/tmp}/gridvane-pg.XXXXXX")
chmod 755 "$root"
# The library is copied in too: the server's account may not read the folders it came from.
library=$root/lib
data=$root/data
socket=$root/socket
log=$root/server.log
port=$((20000 + RANDOM % 20000))

# The server refuses to run as root: it runs as the postgres account then.
as_server() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- env LD_LIBRARY_PATH="$library" "$@"
    else
        env LD_LIBRARY_PATH="$library" "$@"
    fi
}

started=0
finish() {
    status=$?
    if [ "$started" -eq 1 ]; then
        as_server "$tree$pgbin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    if [ "$status" -ne 0 ] && [ -f "$log" ]; then
        echo "--- server log ---" >&2
        tail -n 40 "$log" >&2
    fi
    rm -rf "$root"
    exit "$status"
}
trap finish EXIT INT TERM HUP

# The tree: the programs copied (they find their share and lib folders from where they are),
# everything else linked, and the extensions added.
tree=$root/tree
mkdir -p "$tree$pgbin" "$tree$sharedir/extension" "$tree$pkglibdir"
for program in postgres initdb pg_ctl; do
    cp "$pgbin/$program" "$tree$pgbin/"
done
for entry in "$sharedir"/*; do
    [ "$(basename "$entry")" = extension ] || ln -s "$entry" "$tree$sharedir/"
done
ln -s "$sharedir"/extension/* "$tree$sharedir/extension/"
ln -s "$pkglibdir"/* "$tree$pkglibdir/"
cp "$extensions"/gridvane.so "$tree$pkglibdir/"
mkdir -p "$library"
cp -P "$library_given"/libgridvane.so* "$library/"
cp "$extensions"/*.control "$extensions"/*--*.sql "$tree$sharedir/extension/"
chmod -R a+rX "$root"

mkdir -p "$data" "$socket"
if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$data" "$socket" "$root"
fi
as_server "$tree$pgbin/initdb" -D "$data" -U postgres --auth=trust --no-sync --no-instructions \
    -E UTF8 --locale=C.UTF-8 >"$root/initdb.log" 2>&1 || { cat "$root/initdb.log" >&2; exit 1; }
as_server "$tree$pgbin/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-k $socket -c listen_addresses= -p $port -c fsync=off -c max_parallel_workers_per_gather=2" \
    start >/dev/null
started=1

export PGHOST=$socket PGPORT=$port PGUSER=postgres PGDATABASE=postgres PG_BINDIR=$pgbin
"$@"
