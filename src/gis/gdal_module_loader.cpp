// The program's side of the GDAL module: finding and opening it, and the writers and the area
// reader that hand their work to it.
#include "gis/gdal_module.h"
#include "gis/gis_output.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace gridvane::gis {

namespace {
const char *const kModuleName = "gridvane-gdal.so";

// The folder of the running program, taken from the /proc/self/exe link; "." when the link cannot
// be read or holds no slash. readlink writes no terminating NUL, so the string is built from the
// returned length n, and one byte of the buffer is left spare.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string p(path, static_cast<size_t>(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}
} // namespace

// The search runs once per process under call_once, so concurrent first callers wait for that one
// search. Every later call returns the same module, or copies the same failure text into `why`,
// without searching again.
const GdalModule *gdalModule(std::string &why) {
    static std::once_flag once;
    static const GdalModule *module = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        // Only places fixed by where the program itself lies: beside it (a build tree, a
        // folder of its own), the folder above it (the tests' programs in a build tree), and
        // the installed library folder.
        const std::string folder = programFolder();
        const std::string places[] = {
            folder + "/" + kModuleName,
            folder + "/../" + kModuleName,
            folder + "/../" GRIDVANE_MODULE_DIR "/" + kModuleName,
        };
        std::string errors;
        for (const std::string &place : places) {
            // A place with no file is skipped without recording an error, so the failure text only
            // ever names a module that was found but could not be used.
            if (::access(place.c_str(), F_OK) != 0)
                continue;
            void *handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                // Each failing place overwrites `errors`, so only the last place's reason reaches
                // the message.
                errors = ::dlerror();
                continue;
            }
            using Entry = const GdalModule *(*)();
            auto entry = reinterpret_cast<Entry>(::dlsym(handle, "gridvane_gdal_module"));
            const GdalModule *m = entry ? entry() : nullptr;
            // A missing entry point and a module of another version are handled alike: the handle
            // is closed and the next place is tried, so a later match still wins.
            if (m && m->version == kGdalModuleVersion) {
                module = m;
                return;
            }
            errors = place + " 不是这个版本的模块";
            ::dlclose(handle);
        }
        failure = "找不到读写 GIS 文件的模块 " + std::string(kModuleName) +
                  (errors.empty() ? std::string() : "（" + errors + "）");
    });
    if (!module)
        why = failure;
    return module;
}

std::string readGisArea(const std::string &path, const GisAreaOptions &options, GisArea &out) {
    std::string why;
    const GdalModule *m = gdalModule(why);
    return m ? m->readArea(path, options, out) : why;
}

std::optional<std::string> GisSheetWriter::open(const std::string &path, Kind kind,
                                                int geographicEpsg, bool feature,
                                                bool neighbours, int pointsPerEdge) {
    std::string why;
    const GdalModule *m = gdalModule(why);
    if (!m)
        return "不能写 " + path + "：" + why;
    // reset destroys a layer left from an earlier open, and its GisLayerFile's destructor removes
    // that layer's unfinished file.
    m_layer.reset(m->newSheetLayer());
    return m_layer->open(path, kind, geographicEpsg, feature, neighbours, pointsPerEdge);
}

std::optional<std::string> GisSheetWriter::close() {
    // Closing before any open, or after the module could not be found, reports no error.
    return m_layer ? m_layer->close() : std::nullopt;
}

std::optional<std::string> GisPointWriter::open(const std::string &path, GisKind kind,
                                                int geographicEpsg,
                                                const std::vector<std::string> &fields,
                                                const std::vector<bool> &numeric) {
    std::string why;
    const GdalModule *m = gdalModule(why);
    if (!m)
        return "不能写 " + path + "：" + why;
    m_layer.reset(m->newPointLayer());
    // The numeric flags are fitted to the field count: missing ones mean text and extra ones are
    // dropped. For example, three fields with {true} give {true, false, false}.
    std::vector<bool> marked = numeric;
    marked.resize(fields.size(), false);
    return m_layer->open(path, kind, geographicEpsg, fields, marked);
}

std::optional<std::string> GisPointWriter::close() {
    return m_layer ? m_layer->close() : std::nullopt;
}

} // namespace gridvane::gis
