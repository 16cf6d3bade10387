// Where a writer of lines puts them: a file, standard output, or a string (tests, fuzzing).
#pragma once

#include <string>
#include <string_view>

namespace gridvane {

class TextSink {
public:
    virtual ~TextSink() = default;
    // A line of UTF-8 text, ended as the sink ends its lines.
    virtual void line(std::string_view utf8) = 0;
    // Text whose lines are already ended with lineEnd(); ASCII where the sink converts text
    // (the window's GBK files), any UTF-8 elsewhere.
    virtual void text(std::string_view ended) = 0;
    virtual std::string_view lineEnd() const = 0;
    // Whether a write has failed already: the work can stop.
    virtual bool failed() const = 0;
};

// Lines appended to a string, ended with LF.
class StringSink : public TextSink {
public:
    void line(std::string_view utf8) override {
        out.append(utf8);
        out.push_back('\n');
    }
    void text(std::string_view ended) override { out.append(ended); }
    std::string_view lineEnd() const override { return "\n"; }
    bool failed() const override { return false; }
    std::string out;
};

} // namespace gridvane
