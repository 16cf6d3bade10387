// The rows of a GeoPackage layer written straight into its SQLite tables, and the layer's
// spatial index packed in the same pass. GDAL makes the file and the empty layer (its table,
// CRS and metadata); through GDAL, one feature at a time and one R*-tree insertion each, the
// rows would take most of a sheet index's time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gridvane::gis {

// One field's value; a text is not copied.
struct FieldValue {
    enum class Type { Null, Text, Integer, Real };
    Type type = Type::Null;
    std::string_view text;
    long long integer = 0;
    double real = 0;
    static FieldValue of(std::string_view t) { return {Type::Text, t, 0, 0}; }
    static FieldValue of(long long i) { return {Type::Integer, {}, i, 0}; }
    static FieldValue of(double r) { return {Type::Real, {}, 0, r}; }
};

using Vertices = std::vector<std::pair<double, double>>;

// Makes the place of a GeoPackage about to be replaced safe to rename a new file into. SQLite
// finds a database's journal by its name (`-wal` and `-shm` of WAL mode, `-journal` of a
// rollback), so one left beside the target would be played into the new file. A journal of a
// database nobody holds is finished (a hot journal rolled back, a WAL checkpointed) and removed,
// as SQLite itself does; a target another program holds open, or a file beside it that cannot
// be settled, is refused with the reason. Nothing: the place is clear.
std::optional<std::string> settleSqliteTarget(const std::string &target);

class GeoPackageRows {
public:
    GeoPackageRows();
    ~GeoPackageRows(); // what was not closed is rolled back
    // Opens the layer `table` GDAL has made in `file`, with these columns after its key `fid`
    // and its geometry; `points`: a layer of points, else of polygons. The error text or
    // nothing.
    std::optional<std::string> open(const std::string &file, const std::string &table,
                                    const std::string &fid, const std::vector<std::string> &columns,
                                    bool points);
    // One row: the columns' values in order, and its point (one vertex) or its polygon's closed
    // ring; no vertices, no geometry. False once a write has failed.
    bool add(const std::vector<FieldValue> &values, const Vertices &geometry);
    // Puts the layer's triggers back, finishes its spatial index (an R-tree as GDAL writes it,
    // registered as the GeoPackage's rtree extension), its extent and its count, and commits.
    std::optional<std::string> close();

private:
    struct State;
    std::unique_ptr<State> m;
};

} // namespace gridvane::gis
