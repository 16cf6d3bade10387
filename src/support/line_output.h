// The output of the line tools: standard output and standard error in large blocks, and the
// file or stream a command writes its lines to.
#pragma once

#include "support/durable_file.h"
#include "support/output_buffer.h"
#include "support/text_sink.h"
#include "support/text_writer.h"

#include <optional>
#include <string>
#include <string_view>

namespace gridvane {

// Standard output in large blocks: everything a streaming tool prints goes through it.
OutputBuffer &standardOutput();

// Makes std::cerr write in blocks as well (a message per rejected record must not cost a system
// call), line by line when standard error is a terminal. What it holds goes out when std::cerr
// is flushed and when the program ends.
void bufferStandardError();

// Where a command writes its lines: standard output (UTF-8, LF), or a file, in the window's
// result-file form (GBK, CR LF) when `windowText` is set, else UTF-8 with LF. A file replaces
// its target only when it is closed whole.
class LineOutput : public TextSink {
public:
    ~LineOutput() override;
    // Opens the file ("" or "-" for standard output). Returns the error text naming the file.
    std::optional<std::string> open(const std::string &path, bool windowText);
    void line(std::string_view utf8) override;
    void text(std::string_view ended) override;
    std::string_view lineEnd() const override { return m_windowText ? "\r\n" : "\n"; }
    bool failed() const override {
        return m_windowText ? m_writer.failed() : m_buffer->error() != 0;
    }
    // Writes out and closes (a file replaces its target only now); returns the error text when
    // anything could not be written.
    std::optional<std::string> close();

private:
    durable::ReplacingFile m_replacing;
    OutputBuffer m_fileBuffer;
    OutputBuffer *m_buffer = &m_fileBuffer; // the file's, or standard output's
    text::TextWriter m_writer;
    std::string m_path;
    bool m_stdout = true;
    bool m_windowText = false;
    bool m_open = false;
};

} // namespace gridvane
