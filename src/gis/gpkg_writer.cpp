#include "gis/gpkg_writer.h"

#include "formats/wkb.h"

#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace gridvane::gis {

namespace {

// A box as SQLite's rtree keeps it: single precision, widened outwards so that it still holds
// the double-precision box.
struct Box {
    float minX, maxX, minY, maxY;
    void include(const Box &b) {
        minX = std::min(minX, b.minX);
        maxX = std::max(maxX, b.maxX);
        minY = std::min(minY, b.minY);
        maxY = std::max(maxY, b.maxY);
    }
};

float down(double v) {
    float f = static_cast<float>(v);
    return f > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}
float up(double v) {
    float f = static_cast<float>(v);
    return f < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

struct Entry {
    int64_t id; // the feature, or the child node
    Box box;
};

std::string quoted(const std::string &identifier) {
    std::string q = "\"";
    for (char c : identifier) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + '"';
}

// Places on a Hilbert curve (order 16) over a box: nearby places get nearby keys.
uint32_t hilbertKey(double x, double y, const Box &extent) {
    const double spanX = std::max(double(extent.maxX) - extent.minX, 1e-300);
    const double spanY = std::max(double(extent.maxY) - extent.minY, 1e-300);
    const uint32_t n = 1u << 16;
    uint32_t ix = static_cast<uint32_t>(
        std::clamp((x - extent.minX) / spanX * (n - 1), 0.0, double(n - 1)));
    uint32_t iy = static_cast<uint32_t>(
        std::clamp((y - extent.minY) / spanY * (n - 1), 0.0, double(n - 1)));
    uint32_t key = 0;
    for (uint32_t s = n / 2; s > 0; s /= 2) {
        const uint32_t rx = (ix & s) ? 1 : 0, ry = (iy & s) ? 1 : 0;
        key += s * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                ix = n - 1 - ix;
                iy = n - 1 - iy;
            }
            std::swap(ix, iy);
        }
    }
    return key;
}

// Rows inserted many to a statement: most of a one-row INSERT's cost is the statement's own
// start and end (and, in an AUTOINCREMENT table, its update of sqlite_sequence). Values are
// kept until their batch is written.
class BatchInsert {
public:
    BatchInsert(sqlite3 *db, std::string head, int columns)
        : m_db(db), m_head(std::move(head)), m_columns(columns) {}
    ~BatchInsert() {
        sqlite3_finalize(m_full);
    }
    BatchInsert(const BatchInsert &) = delete;
    static constexpr int kRows = 64; // rows a statement
    int columns() const { return m_columns; }
    BatchInsert &operator=(const BatchInsert &) = delete;

    void null() { m_values.push_back({Kind::Null, 0, 0, 0, 0}); }
    void integer(int64_t v) { m_values.push_back({Kind::Integer, v, 0, 0, 0}); }
    void real(double v) { m_values.push_back({Kind::Real, 0, v, 0, 0}); }
    void text(std::string_view t) { store(Kind::Text, t.data(), t.size()); }
    void blob(const std::vector<unsigned char> &b) {
        store(Kind::Blob, reinterpret_cast<const char *>(b.data()), b.size());
    }
    // After a row's values.
    bool endRow() {
        return m_values.size() < static_cast<size_t>(m_columns) * kRows || flush();
    }
    // Writes what is kept.
    bool flush() {
        const bool ok = write(m_values, m_arena);
        m_values.clear();
        m_arena.clear();
        return ok;
    }

    // SQLite's message for the first write that failed, or nothing.
    const std::string &failure() const { return m_failure; }

    // The values kept, for another thread to write; nothing is kept after.
    struct Kept;
    size_t rowsKept() const { return m_values.size() / m_columns; }
    void takeKept(Kept &into);
    // Writes `count` of the kept values from the `first`: whole rows, at most kRows of them.
    bool write(const Kept &kept, size_t first, size_t count);

private:
    enum class Kind { Null, Integer, Real, Text, Blob };
    struct Value {
        Kind kind;
        int64_t integer;
        double real;
        size_t at, size;
    };

    bool write(const std::vector<Value> &values, const std::string &arena) {
        const size_t perStatement = static_cast<size_t>(m_columns) * kRows;
        for (size_t first = 0; first < values.size(); first += perStatement)
            if (!writeRows(values.data() + first, std::min(perStatement, values.size() - first),
                           arena))
                return false;
        return true;
    }

    bool writeRows(const Value *values, size_t count, const std::string &arena) {
        const int rows = static_cast<int>(count / m_columns);
        if (rows == 0)
            return true;
        sqlite3_stmt *s = nullptr;
        if (rows == kRows) {
            if (!m_full)
                m_full = prepare(kRows);
            s = m_full;
        } else {
            s = prepare(rows);
        }
        bool ok = s != nullptr;
        for (int i = 0; ok && i < static_cast<int>(count); ++i) {
            const Value &v = values[i];
            switch (v.kind) {
            case Kind::Null:
                break;
            case Kind::Integer:
                sqlite3_bind_int64(s, i + 1, v.integer);
                break;
            case Kind::Real:
                sqlite3_bind_double(s, i + 1, v.real);
                break;
            case Kind::Text:
                sqlite3_bind_text(s, i + 1, arena.data() + v.at, static_cast<int>(v.size),
                                  SQLITE_STATIC);
                break;
            case Kind::Blob:
                sqlite3_bind_blob(s, i + 1, arena.data() + v.at, static_cast<int>(v.size),
                                  SQLITE_STATIC);
                break;
            }
        }
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
        if (!ok && m_failure.empty())
            m_failure = sqlite3_errmsg(m_db); // before the reset and finalize clear it
        if (s) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        if (s != m_full)
            sqlite3_finalize(s);
        return ok;
    }

    void store(Kind kind, const char *data, size_t size) {
        m_values.push_back({kind, 0, 0, m_arena.size(), size});
        m_arena.append(data, size);
    }
    sqlite3_stmt *prepare(int rows) {
        std::string sql = m_head + " VALUES ";
        std::string row = "(?";
        for (int c = 1; c < m_columns; ++c)
            row += ",?";
        row += ')';
        for (int r = 0; r < rows; ++r)
            sql += (r ? "," : "") + row;
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return nullptr;
        }
        return s;
    }

    sqlite3 *m_db;
    std::string m_head;
    int m_columns;
    sqlite3_stmt *m_full = nullptr;
    std::vector<Value> m_values;
    std::string m_arena;
    std::string m_failure;
};

struct BatchInsert::Kept {
    std::vector<Value> values;
    std::string arena;
};

void BatchInsert::takeKept(Kept &into) {
    into.values.swap(m_values);
    into.arena.swap(m_arena);
    m_values.clear();
    m_arena.clear();
}

bool BatchInsert::write(const Kept &kept, size_t first, size_t count) {
    return writeRows(kept.values.data() + first, count, kept.arena);
}

// SQLite's rtree filled node by node from the boxes as they come, each level streamed: memory
// holds a window of boxes and one open node a level, whatever the number of features.
class PackedRtree {
public:
    PackedRtree(sqlite3 *db, const std::string &rtree) : m_db(db), m_rtree(rtree) {}
    ~PackedRtree() {
        for (sqlite3_stmt *s : {m_node, m_parent})
            sqlite3_finalize(s);
    }

    bool prepare() {
        // The node size is the one SQLite chose for this file when it made the table: the
        // length of its (empty) root.
        sqlite3_stmt *size = nullptr;
        if (sqlite3_prepare_v2(m_db,
                               ("SELECT length(data) FROM " + quoted(m_rtree + "_node") +
                                " WHERE nodeno = 1")
                                   .c_str(),
                               -1, &size, nullptr) != SQLITE_OK)
            return false;
        if (sqlite3_step(size) == SQLITE_ROW)
            m_nodeSize = sqlite3_column_int(size, 0);
        sqlite3_finalize(size);
        m_capacity = (m_nodeSize - 4) / kCellBytes;
        if (m_capacity < 2)
            return false;
        return sqlite3_prepare_v2(m_db,
                                  ("INSERT OR REPLACE INTO " + quoted(m_rtree + "_node") +
                                   " (nodeno, data) VALUES (?, ?)")
                                      .c_str(),
                                  -1, &m_node, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(m_db,
                                  ("INSERT INTO " + quoted(m_rtree + "_parent") +
                                   " (nodeno, parentnode) VALUES (?, ?)")
                                      .c_str(),
                                  -1, &m_parent, nullptr) == SQLITE_OK;
    }

    // Features come in the layer's order; a window of them is reordered along a Hilbert curve
    // so that each leaf holds a compact patch, whatever order the features were written in.
    bool add(int64_t id, const Box &box) {
        m_window.push_back({id, box});
        if (m_window.size() >= m_capacity * kLeavesPerWindow)
            return flushWindow();
        return true;
    }

    bool finish() {
        if (!flushWindow())
            return false;
        for (size_t level = 0;; ++level) {
            if (level + 1 >= m_levels.size()) {
                // The highest level holds one node: the root, node 1, whose first two bytes say
                // the depth of the tree.
                const std::vector<Entry> none;
                return writeNode(1, m_levels.empty() ? none : m_levels[level], level, level) &&
                       writeLeafLinks() && m_rowid.flush();
            }
            if (!m_levels[level].empty() && !completeNode(level))
                return false;
        }
    }

private:
    static constexpr int kCellBytes = 8 + 4 * 4;
    static constexpr size_t kLeavesPerWindow = 64;

    bool flushWindow() {
        if (m_window.empty())
            return true;
        Box extent = m_window.front().box;
        for (const Entry &e : m_window)
            extent.include(e.box);
        std::vector<std::pair<uint32_t, size_t>> order(m_window.size());
        for (size_t i = 0; i < m_window.size(); ++i) {
            const Box &b = m_window[i].box;
            order[i] = {hilbertKey((double(b.minX) + b.maxX) / 2, (double(b.minY) + b.maxY) / 2,
                                   extent),
                        i};
        }
        std::sort(order.begin(), order.end());
        for (const auto &[key, i] : order)
            if (!push(0, m_window[i]))
                return false;
        m_window.clear();
        return writeLeafLinks();
    }

    // Each feature's leaf, in the order of the features: appended to the table, not scattered.
    bool writeLeafLinks() {
        std::sort(m_leafLinks.begin(), m_leafLinks.end());
        for (const auto &[id, node] : m_leafLinks) {
            m_rowid.integer(id);
            m_rowid.integer(node);
            if (!m_rowid.endRow())
                return false;
        }
        m_leafLinks.clear();
        return true;
    }

    bool push(size_t level, const Entry &e) {
        if (m_levels.size() <= level)
            m_levels.resize(level + 1);
        m_levels[level].push_back(e);
        if (m_levels[level].size() == m_capacity)
            return completeNode(level);
        return true;
    }

    // Writes a full (or, at the end, the last) node of a level and hands its box up.
    bool completeNode(size_t level) {
        const int64_t number = m_nextNode++;
        std::vector<Entry> cells;
        cells.swap(m_levels[level]);
        if (!writeNode(number, cells, 0, level))
            return false;
        Box box = cells.front().box;
        for (const Entry &c : cells)
            box.include(c.box);
        return push(level + 1, {number, box});
    }

    bool writeNode(int64_t number, const std::vector<Entry> &cells, size_t depth, size_t level) {
        if (cells.size() > m_capacity)
            return false;
        std::vector<unsigned char> data(static_cast<size_t>(m_nodeSize), 0);
        unsigned char *bytes = data.data();
        // Big-endian, as SQLite keeps its nodes.
        auto put = [bytes](size_t at, uint64_t v, int size) {
            for (int i = size - 1; i >= 0; --i, v >>= 8)
                bytes[at + i] = static_cast<unsigned char>(v & 0xff);
        };
        auto putFloat = [&](size_t at, float f) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            put(at, bits, 4);
        };
        put(0, depth, 2);
        put(2, cells.size(), 2);
        size_t at = 4;
        for (const Entry &c : cells) {
            put(at, static_cast<uint64_t>(c.id), 8);
            putFloat(at + 8, c.box.minX);
            putFloat(at + 12, c.box.maxX);
            putFloat(at + 16, c.box.minY);
            putFloat(at + 20, c.box.maxY);
            at += kCellBytes;
        }
        sqlite3_bind_int64(m_node, 1, number);
        sqlite3_bind_blob(m_node, 2, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
        if (!run(m_node))
            return false;
        if (level == 0) {
            for (const Entry &c : cells)
                m_leafLinks.push_back({c.id, number});
            return true;
        }
        for (const Entry &c : cells) {
            sqlite3_bind_int64(m_parent, 1, c.id);
            sqlite3_bind_int64(m_parent, 2, number);
            if (!run(m_parent))
                return false;
        }
        return true;
    }

    bool run(sqlite3_stmt *s) {
        const bool done = sqlite3_step(s) == SQLITE_DONE;
        if (!done && m_failure.empty())
            m_failure = sqlite3_errmsg(m_db);
        sqlite3_reset(s);
        return done;
    }

    sqlite3 *m_db;
    std::string m_rtree;
    sqlite3_stmt *m_node = nullptr, *m_parent = nullptr;
    BatchInsert m_rowid{m_db, "INSERT INTO " + quoted(m_rtree + "_rowid") + " (rowid, nodeno)", 2};
    int m_nodeSize = 0; // at least 4 + 2 cells once prepare() has succeeded
    size_t m_capacity = 0;
    int64_t m_nextNode = 2;
    std::vector<Entry> m_window;
    std::vector<std::pair<int64_t, int64_t>> m_leafLinks; // feature, leaf
    std::vector<std::vector<Entry>> m_levels;
    std::string m_failure;

public:
    // SQLite's message for the first write of the index that failed, or nothing.
    const std::string &failure() const { return m_failure.empty() ? m_rowid.failure() : m_failure; }
};


// The triggers a GeoPackage keeps its R-tree current with, as GDAL writes them.
std::vector<std::string> rtreeTriggers(const std::string &table, const std::string &geometry,
                                       const std::string &fid, const std::string &rtree) {
    const std::string t = quoted(table), g = quoted(geometry), i = quoted(fid),
                      r = quoted(rtree);
    const std::string values = " VALUES (NEW." + i + ",ST_MinX(NEW." + g + "), ST_MaxX(NEW." +
                               g + "),ST_MinY(NEW." + g + "), ST_MaxY(NEW." + g + ")); END";
    auto name = [&](const char *suffix) { return quoted(rtree + suffix); };
    return {
        "CREATE TRIGGER " + name("_insert") + " AFTER INSERT ON " + t + " WHEN (new." + g +
            " NOT NULL AND NOT ST_IsEmpty(NEW." + g + ")) BEGIN INSERT OR REPLACE INTO " + r +
            values,
        "CREATE TRIGGER " + name("_update1") + " AFTER UPDATE OF " + g + " ON " + t +
            " WHEN OLD." + i + " = NEW." + i + " AND (NEW." + g +
            " NOTNULL AND NOT ST_IsEmpty(NEW." + g + ")) BEGIN INSERT OR REPLACE INTO " + r +
            values,
        "CREATE TRIGGER " + name("_update2") + " AFTER UPDATE OF " + g + " ON " + t +
            " WHEN OLD." + i + " = NEW." + i + " AND (NEW." + g + " ISNULL OR ST_IsEmpty(NEW." +
            g + ")) BEGIN DELETE FROM " + r + " WHERE id = OLD." + i + "; END",
        "CREATE TRIGGER " + name("_update3") + " AFTER UPDATE ON " + t + " WHEN OLD." + i +
            " != NEW." + i + " AND (NEW." + g + " NOTNULL AND NOT ST_IsEmpty(NEW." + g +
            ")) BEGIN DELETE FROM " + r + " WHERE id = OLD." + i +
            "; INSERT OR REPLACE INTO " + r + values,
        "CREATE TRIGGER " + name("_update4") + " AFTER UPDATE ON " + t + " WHEN OLD." + i +
            " != NEW." + i + " AND (NEW." + g + " ISNULL OR ST_IsEmpty(NEW." + g +
            ")) BEGIN DELETE FROM " + r + " WHERE id IN (OLD." + i + ", NEW." + i + "); END",
        "CREATE TRIGGER " + name("_delete") + " AFTER DELETE ON " + t + " WHEN old." + g +
            " NOT NULL BEGIN DELETE FROM " + r + " WHERE id = OLD." + i + "; END",
    };
}

// A geometry as a GeoPackage stores it: the header (magic, version, little-endian with an xy
// envelope, or none for a point; the CRS), then the little-endian WKB.
class GeometryBlob {
public:
    void make(const Vertices &v, bool point, int32_t srs) {
        m_bytes.clear();
        const bool envelope = !point;
        m_bytes.insert(m_bytes.end(), {'G', 'P', 0, static_cast<unsigned char>(envelope ? 3 : 1)});
        formats::appendWkbUint32(m_bytes, static_cast<uint32_t>(srs));
        if (envelope) {
            const Box b = bounds(v);
            for (double d : {b.minX, b.maxX, b.minY, b.maxY})
                formats::appendWkbDouble(m_bytes, d);
        }
        if (point)
            formats::appendWkbPoint(m_bytes, v.front().first, v.front().second);
        else
            formats::appendWkbPolygon(m_bytes, v);
    }
    const std::vector<unsigned char> &bytes() const { return m_bytes; }

    struct Box {
        double minX, maxX, minY, maxY;
    };
    static Box bounds(const Vertices &v) {
        Box b{v.front().first, v.front().first, v.front().second, v.front().second};
        for (const auto &[x, y] : v) {
            b.minX = std::min(b.minX, x);
            b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y);
            b.maxY = std::max(b.maxY, y);
        }
        return b;
    }

private:
    std::vector<unsigned char> m_bytes;
};

} // namespace

struct GeoPackageRows::State {
    sqlite3 *db = nullptr;
    std::unique_ptr<BatchInsert> insert;
    std::unique_ptr<PackedRtree> index;
    std::string table, geometry, fid, rtree;
    std::vector<std::string> triggers; // the layer's own, put back at the end
    int32_t srs = 0;
    bool points = false, anyGeometry = false;
    std::atomic<bool> failed{false}; // set by the writing thread too
    int64_t rows = 0;
    GeometryBlob blob;
    GeometryBlob::Box extent{};

    // SQLite works in a thread of its own while the caller forms the next rows (for a sheet
    // index, finds the next sheets). The caller keeps the rows' values and boxes; every
    // kJobRows rows they are handed over, and the thread writes them as they would have been
    // written at once: for each statement's rows, their boxes into the index, then the rows.
    // Only that thread uses the database while it runs.
    struct Job {
        BatchInsert::Kept rows;
        std::vector<Entry> boxes;
        int64_t firstFid = 1;
    };
    static constexpr size_t kJobRows = 32 * BatchInsert::kRows;
    Job filling, handed;
    std::vector<Entry> boxes; // the kept rows' boxes
    int64_t firstKept = 1;    // the first kept row's fid
    std::thread writer;
    std::mutex mutex;
    std::condition_variable changed;
    bool busy = false, stopping = false;

    bool write(const Job &job) {
        const size_t columns = static_cast<size_t>(insert->columns());
        const size_t count = job.rows.values.size() / columns;
        size_t box = 0;
        for (size_t first = 0; first < count; first += BatchInsert::kRows) {
            const size_t n = std::min<size_t>(BatchInsert::kRows, count - first);
            const int64_t last = job.firstFid + static_cast<int64_t>(first + n) - 1;
            for (; box < job.boxes.size() && job.boxes[box].id <= last; ++box)
                if (!index->add(job.boxes[box].id, job.boxes[box].box))
                    return false;
            if (!insert->write(job.rows, first * columns, n * columns))
                return false;
        }
        return true;
    }
    void writeJobs() {
        // The signals that end the program go to the thread that started it, as before.
        sigset_t ending;
        sigemptyset(&ending);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&ending, sig);
        pthread_sigmask(SIG_BLOCK, &ending, nullptr);
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return busy || stopping; });
            if (!busy)
                return;
            lock.unlock();
            if (!failed && !write(handed))
                failed = true;
            lock.lock();
            busy = false;
            changed.notify_all();
        }
    }
    // The kept rows to the writing thread (or, without one, written now).
    void handOver() {
        Job &next = writer.joinable() ? filling : handed;
        insert->takeKept(next.rows);
        next.boxes.swap(boxes);
        boxes.clear();
        next.firstFid = firstKept;
        firstKept = rows + 1;
        if (!writer.joinable()) {
            if (!failed && !write(next))
                failed = true;
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        std::swap(filling, handed);
        busy = true;
        changed.notify_all();
    }
    void startWriter() {
        try {
            writer = std::thread([this] { writeJobs(); });
        } catch (const std::system_error &) {
            // No thread to be had: the rows are written in this one.
        }
    }
    // The writing thread gone, every row kept written first (`finish`) or dropped: the
    // database is this thread's.
    void stopWriter(bool finish) {
        if (finish && insert && !failed && insert->rowsKept() > 0)
            handOver();
        if (!writer.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        writer.join();
    }

    bool exec(const std::string &sql) {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    std::string error() const { return db ? sqlite3_errmsg(db) : "SQLite"; }
    // Why a row or its index could not be written: kept when it happened, as the statements'
    // reset and end clear the connection's own message.
    std::string writeFailure() const {
        if (insert && !insert->failure().empty())
            return insert->failure();
        if (index && !index->failure().empty())
            return index->failure();
        return std::string();
    }
    void release() {
        stopWriter(false);
        index.reset();
        insert.reset();
        if (db) {
            exec("ROLLBACK");
            sqlite3_close(db);
        }
        db = nullptr;
    }
};

GeoPackageRows::GeoPackageRows() : m(new State) {}
GeoPackageRows::~GeoPackageRows() {
    m->release();
}

std::optional<std::string> GeoPackageRows::open(const std::string &file, const std::string &table,
                                                const std::string &fid,
                                                const std::vector<std::string> &columns,
                                                bool points) {
    m->table = table;
    m->fid = fid;
    m->points = points;
    if (sqlite3_open_v2(file.c_str(), &m->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return m->error();
    sqlite3_stmt *s = nullptr;
    bool ok = m->exec("BEGIN") &&
              sqlite3_prepare_v2(m->db,
                                 "SELECT column_name, srs_id FROM gpkg_geometry_columns "
                                 "WHERE table_name = ?",
                                 -1, &s, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(s) == SQLITE_ROW;
        if (ok) {
            m->geometry = reinterpret_cast<const char *>(sqlite3_column_text(s, 0));
            m->srs = sqlite3_column_int(s, 1);
        }
    }
    sqlite3_finalize(s);
    if (!ok)
        return "没有图层 " + table + "（" + m->error() + "）";
    // The layer's triggers (GDAL's feature count) would run once a row: they are set aside
    // and put back with the count at the end.
    ok = sqlite3_prepare_v2(m->db,
                            "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND "
                            "tbl_name = ?",
                            -1, &s, nullptr) == SQLITE_OK;
    std::vector<std::string> names;
    if (ok) {
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) {
            names.push_back(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
            m->triggers.push_back(reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
        }
    }
    sqlite3_finalize(s);
    for (const std::string &n : names)
        ok = ok && m->exec("DROP TRIGGER " + quoted(n));
    m->rtree = "rtree_" + table + "_" + m->geometry;
    ok = ok && m->exec("CREATE VIRTUAL TABLE " + quoted(m->rtree) +
                       " USING rtree(id, minx, maxx, miny, maxy)");
    if (ok) {
        m->index = std::make_unique<PackedRtree>(m->db, m->rtree);
        ok = m->index->prepare();
    }
    if (ok) {
        std::string head = "INSERT INTO " + quoted(table) + " (" + quoted(fid) + ", " +
                           quoted(m->geometry);
        for (const std::string &c : columns)
            head += ", " + quoted(c);
        m->insert = std::make_unique<BatchInsert>(m->db, head + ")",
                                                  static_cast<int>(columns.size()) + 2);
    }
    if (!ok) {
        const std::string why = m->error();
        m->release();
        return why;
    }
    m->startWriter();
    return std::nullopt;
}

bool GeoPackageRows::add(const std::vector<FieldValue> &values, const Vertices &geometry) {
    if (m->failed || !m->insert)
        return false;
    if (values.size() + 2 != static_cast<size_t>(m->insert->columns())) {
        m->failed = true;
        return false;
    }
    const int64_t fid = ++m->rows;
    BatchInsert &row = *m->insert;
    row.integer(fid);
    if (geometry.empty()) {
        row.null();
    } else {
        m->blob.make(geometry, m->points, m->srs);
        row.blob(m->blob.bytes());
        const GeometryBlob::Box b = GeometryBlob::bounds(geometry);
        if (!m->anyGeometry)
            m->extent = b;
        m->extent = {std::min(m->extent.minX, b.minX), std::max(m->extent.maxX, b.maxX),
                     std::min(m->extent.minY, b.minY), std::max(m->extent.maxY, b.maxY)};
        m->anyGeometry = true;
        m->boxes.push_back({fid, {down(b.minX), up(b.maxX), down(b.minY), up(b.maxY)}});
    }
    for (const FieldValue &v : values) {
        switch (v.type) {
        case FieldValue::Type::Null:
            row.null();
            break;
        case FieldValue::Type::Text:
            row.text(v.text);
            break;
        case FieldValue::Type::Integer:
            row.integer(v.integer);
            break;
        case FieldValue::Type::Real:
            row.real(v.real);
            break;
        }
    }
    if (m->insert->rowsKept() >= State::kJobRows)
        m->handOver();
    return !m->failed;
}

std::optional<std::string> GeoPackageRows::close() {
    if (!m->db)
        return "SQLite";
    m->stopWriter(true);
    bool ok = !m->failed && m->index->finish();
    for (const std::string &t : m->triggers)
        ok = ok && m->exec(t);
    for (const std::string &t : rtreeTriggers(m->table, m->geometry, m->fid, m->rtree))
        ok = ok && m->exec(t);
    ok = ok && m->exec("CREATE TABLE IF NOT EXISTS gpkg_extensions (table_name TEXT,column_name "
                       "TEXT,extension_name TEXT NOT NULL,definition TEXT NOT NULL,scope TEXT "
                       "NOT NULL,CONSTRAINT ge_tce UNIQUE (table_name, column_name, "
                       "extension_name))");
    auto run = [&](const char *sql, auto bind) {
        sqlite3_stmt *s = nullptr;
        bool done = sqlite3_prepare_v2(m->db, sql, -1, &s, nullptr) == SQLITE_OK;
        if (done) {
            bind(s);
            done = sqlite3_step(s) == SQLITE_DONE;
        }
        sqlite3_finalize(s);
        return done;
    };
    ok = ok && run("INSERT INTO gpkg_extensions (table_name, column_name, extension_name, "
                   "definition, scope) VALUES (?, ?, 'gpkg_rtree_index', "
                   "'http://www.geopackage.org/spec120/#extension_rtree', 'write-only')",
                   [&](sqlite3_stmt *s) {
                       sqlite3_bind_text(s, 1, m->table.c_str(), -1, SQLITE_TRANSIENT);
                       sqlite3_bind_text(s, 2, m->geometry.c_str(), -1, SQLITE_TRANSIENT);
                   });
    if (m->anyGeometry)
        ok = ok && run("UPDATE gpkg_contents SET min_x = ?, min_y = ?, max_x = ?, max_y = ?, "
                       "last_change = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                       "WHERE table_name = ?",
                       [&](sqlite3_stmt *s) {
                           sqlite3_bind_double(s, 1, m->extent.minX);
                           sqlite3_bind_double(s, 2, m->extent.minY);
                           sqlite3_bind_double(s, 3, m->extent.maxX);
                           sqlite3_bind_double(s, 4, m->extent.maxY);
                           sqlite3_bind_text(s, 5, m->table.c_str(), -1, SQLITE_TRANSIENT);
                       });
    // GDAL's own count of the layer's features, where the file keeps one.
    sqlite3_stmt *probe = nullptr;
    const bool counted =
        sqlite3_prepare_v2(m->db, "SELECT 1 FROM gpkg_ogr_contents", -1, &probe, nullptr) ==
        SQLITE_OK;
    sqlite3_finalize(probe);
    if (counted)
        ok = ok && run("UPDATE gpkg_ogr_contents SET feature_count = ? WHERE table_name = ?",
                       [&](sqlite3_stmt *s) {
                           sqlite3_bind_int64(s, 1, m->rows);
                           sqlite3_bind_text(s, 2, m->table.c_str(), -1, SQLITE_TRANSIENT);
                       });
    const std::string failure = m->writeFailure();
    m->insert.reset();
    m->index.reset();
    ok = ok && m->exec("COMMIT");
    std::optional<std::string> error;
    if (!ok)
        error = failure.empty() ? m->error() : failure;
    m->release();
    return error;
}

std::optional<std::string> settleSqliteTarget(const std::string &target) {
    const char *const kSidecars[] = {"-wal", "-shm", "-journal"};
    auto exists = [](const std::string &path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0;
    };
    auto present = [&] {
        std::vector<std::string> found;
        for (const char *suffix : kSidecars)
            if (exists(target + suffix))
                found.push_back(target + suffix);
        return found;
    };
    std::vector<std::string> sidecars = present();
    if (sidecars.empty())
        return std::nullopt;
    const std::string refusal = "不能写 " + target + "：它正被其他程序打开，或旁边留有未完成的日志 " +
                                sidecars.front() + "；请先关闭打开它的程序";
    if (!exists(target)) {
        // The journal of a database that is gone belongs to nothing: it would only be taken
        // for the new file's.
        for (const std::string &s : sidecars)
            ::unlink(s.c_str());
        return present().empty() ? std::nullopt : std::optional<std::string>(refusal);
    }
    // Opening the database and leaving WAL mode finishes whatever its journal holds; both fail
    // at once (no waiting) while another connection holds it.
    sqlite3 *db = nullptr;
    bool settled = false;
    if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 0);
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=DELETE", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto *mode = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            settled = mode && std::string(mode) == "delete";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (!settled || !present().empty())
        return refusal;
    return std::nullopt;
}

} // namespace gridvane::gis
