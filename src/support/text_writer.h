// Writing the program's text files: GBK (or UTF-8) with CR LF, replaced whole and durably, or
// into memory; and the line-end conversions of result texts.
#pragma once

#include "support/durable_file.h"
#include "support/io_error.h"
#include "support/output_buffer.h"
#include "support/text_codec.h"

#include <optional>
#include <string>
#include <string_view>

namespace gridvane::text {

// Writes a text file in GBK with CR LF line ends, buffered. The file replaces its target only
// when close() succeeds (written beside it, synced, renamed): a failed or abandoned write leaves
// the old file, or none, never half a file.
class TextWriter {
public:
    TextWriter() = default;
    ~TextWriter();
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    std::optional<IoError>
    open(const std::string &path,
         durable::ReplacingFile::Sync sync = durable::ReplacingFile::Sync::ToDisk);
    // Writes the text and CR LF. A failure is kept and returned by close().
    void writeLine(std::string_view utf8);
    // Writes text whose line breaks are already CR LF.
    void write(std::string_view utf8);
    // From now on text is written as UTF-8, after a byte-order mark that says so: for rewriting
    // a file that was UTF-8 and keeps lines that are not text, which must stay readable as
    // they were.
    void useUtf8();
    // Writes bytes as they are (a line kept from a file that could not be decoded).
    void writeBytes(std::string_view bytes);
    // Writes into `bytes` (appended) instead of a file, by the same rules, until close().
    void openMemory(std::string &bytes);
    std::optional<IoError> close();
    // Drops what was written; the target stays as it was.
    void abandon();
    bool isOpen() const { return m_file != nullptr || m_memory != nullptr; }
    const std::optional<IoError> &error() const { return m_error; }
    // Whether a write has failed already (the error itself is reported by close()).
    bool failed() const { return m_error || m_buffer.error() != 0; }

private:
    void noteWriteError();
    void put(std::string_view bytes);
    std::string *m_memory = nullptr;
    durable::ReplacingFile m_out;
    std::FILE *m_file = nullptr;
    std::string m_path;
    OutputBuffer m_buffer;
    std::string m_encoded;
    bool m_utf8 = false;
    std::optional<IoError> m_error;
    GbkCodec m_codec;
};

// Writes a result file: the text exactly as given, followed by one CR LF. Bare LF line ends in
// the text are written as CR LF.
std::optional<IoError> writeResultFile(const std::string &path, std::string_view utf8Text);

// Text with every line break (CR LF, CR or LF) turned into CR LF.
std::string toCrLf(std::string_view text);
// Text with every CR LF (and lone CR) turned into LF, for standard output.
std::string toLf(std::string_view text);

} // namespace gridvane::text
