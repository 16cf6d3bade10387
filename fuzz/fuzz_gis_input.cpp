// gridvane-cli locate over any lines, CSV or GeoJSON input, in memory: read record by record,
// each point read and located, written as text, CSV or GeoJSON, without fault; text gives one
// line a record and GeoJSON output is JSON. The first byte chooses the input and output formats
// and the options.
#include "cli/locate.h"
#include "fuzz_util.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    gridvane::fuzz::silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace gridvane;
    if (size < 1)
        return 0;
    static const char *const kInputs[] = {"csv", "geojson"};
    static const char *const kOutputs[] = {"text", "csv", "geojson"};
    // Worked example: a first byte of 0x45 has 0x20 clear and bit 0 set, so GeoJSON input; (0x45
    // >> 1) % 3 = 34 % 3 = 1 picks CSV output, and 0x40 adds --dms.
    const char *in = data[0] & 0x20 ? "lines" : kInputs[data[0] & 1];
    const char *out = kOutputs[(data[0] >> 1) % 3];
    std::vector<std::string> words = {"--scale", "50000,500", "--input-format", in,
                                      "--format", out};
    if (data[0] & 0x40)
        words.push_back("--dms");
    if (data[0] & 0x80)
        words.push_back("--window-rule");
    if (data[0] & 0x10)
        words.insert(words.end(), {"--s-crs", "EPSG:4513"});
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    cli::Args args;
    // The arguments are built here from fixed words alone, so a parse or option failure is a fault
    // of the harness and aborts instead of skipping the input.
    if (cli::parseArgs(static_cast<int>(argv.size()), argv.data(), 0, {"--dms", "--window-rule"},
                       {"--scale", "--input-format", "--format", "--s-crs"}, args))
        std::abort();
    cli::LocateOptions options;
    if (cli::readLocateOptions(args, options))
        std::abort();
    const formats::RecordFormat input = *options.input;
    options.writer.input = input;

    // The first byte only chooses formats; the records are the rest of the input.
    const std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    // CSV output of GeoJSON input needs the property names before the header is written, so the
    // bytes are gone through once ahead for them.
    if (input == formats::RecordFormat::GeoJson &&
        options.writer.output == formats::RecordOutput::Csv)
        formats::collectPropertyNames({nullptr, bytes}, options.record.encoding,
                                      options.writer.propertyNames);
    auto source = formats::makeRecordSource(input, {nullptr, bytes}, options.record);
    StringSink sink;
    long long records = 0;
    if (source->start()) {
        cli::PointReader points(options);
        PointLocator locator(options.columns, options.rule, std::cerr);
        formats::RecordWriter writer(sink, options.writer);
        writer.begin(source->header());
        // One flag for the whole run, passed to every locate call.
        bool rejected = false;
        formats::Record r;
        while (source->next(r)) {
            ++records;
            points.read(r, input);
            // Records without a point are still written, with no sheet list, so the text count
            // below still sees one line for each.
            const std::vector<std::string> *sheets =
                r.hasPoint ? &locator.sheets(r.L, r.B, [&r] { return r.name(); }, rejected)
                           : nullptr;
            writer.write(r, sheets);
        }
        // The writer is closed only when the source ended without a fault, so GeoJSON output is
        // checked as JSON only then, while the text line count is checked in every case.
        if (source->fault() == formats::RecordSource::Fault::None)
            writer.end();
        if (options.writer.output == formats::RecordOutput::Text)
            FUZZ_CHECK(std::count(sink.out.begin(), sink.out.end(), '\n') == records);
        else if (options.writer.output == formats::RecordOutput::GeoJson &&
                 source->fault() == formats::RecordSource::Fault::None)
            FUZZ_CHECK(nlohmann::json::accept(sink.out));
    }
    return 0;
}
