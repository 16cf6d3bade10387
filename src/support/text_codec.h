// The encodings of the program's text: GBK (GB18030 for what GBK cannot hold) and UTF-8, the
// choice between them for a file, and the decoding of input in the encoding chosen.
#pragma once

#include "support/charset.h"

#include <optional>
#include <string>
#include <string_view>

namespace gridvane::text {

// Converts between UTF-8 and GBK/GB18030. Holds converters; not shareable across threads.
class GbkCodec {
public:
    GbkCodec() = default;
    GbkCodec(const GbkCodec &) = delete;
    GbkCodec &operator=(const GbkCodec &) = delete;

    // UTF-8 to GBK, with GB18030 for what GBK lacks. Invalid UTF-8 bytes become '?'.
    void toGbk(std::string_view utf8, std::string &out);
    std::string toGbk(std::string_view utf8) {
        std::string s;
        toGbk(utf8, s);
        return s;
    }
    // GBK or GB18030 bytes to UTF-8. False when the bytes are not valid.
    bool fromGbk(std::string_view bytes, std::string &out);

private:
    charset::Converter m_toGb18030{charset::Conversion::Utf8ToGb18030};
    charset::Converter m_fromGb18030{charset::Conversion::Gb18030ToUtf8};
    charset::Converter m_fromGbk{charset::Conversion::GbkToUtf8};
};

enum class Encoding { Gbk, Utf8 };

// Decides how a file's bytes are to be read, once for the whole file, from its bytes fed in
// pieces of any size:
//  - a UTF-8 byte-order mark: UTF-8 (the mark is skipped);
//  - otherwise GB18030 (GBK and its superset, what the program writes), unless the bytes are
//    valid UTF-8 and that reading scores higher. Each reading scores one for every character of
//    the common set GB2312 it gives and loses one for every other non-ASCII character. Chinese
//    in UTF-8 read as GB18030 breaks into uncommon pairs; GBK that happens to be valid UTF-8
//    ("绯巇" = E7 B3 8E 64, as UTF-8 "糎d") gives uncommon characters as UTF-8. A tie goes to
//    GB18030.
class EncodingDetector {
public:
    void feed(std::string_view bytes);
    Encoding result() const;
    // Length of the byte-order mark at the start (0 or 3).
    size_t skip() const { return m_bom ? 3 : 0; }

private:
    void feedByte(unsigned char c);
    size_t m_seen = 0;
    unsigned char m_head[3] = {0, 0, 0};
    bool m_bom = false;
    // UTF-8 reading
    bool m_utf8Valid = true;
    int m_utf8Need = 0;
    char32_t m_utf8Code = 0;
    int m_utf8Length = 0;
    long long m_utf8Score = 0;
    // GB18030 reading
    int m_gbState = 0; // 0 between characters; 1 after a lead byte; 2, 3 inside a 4-byte form
    unsigned char m_gbLead = 0;
    long long m_gbScore = 0;
};


// Decodes the pieces of one streamed input (its lines, CSV records or GeoJSON features) to
// UTF-8, by one rule for the whole input: the encoding given, or UTF-8 after a byte-order mark,
// or else the file rule (EncodingDetector) applied once, at the first piece that is not ASCII,
// to that piece and the whole lines buffered after it. A piece that is not valid in the
// encoding decided keeps its valid characters and has U+FFFD for the rest.
class InputDecoder {
public:
    explicit InputDecoder(std::optional<Encoding> given = std::nullopt) : m_encoding(given) {}
    // The input began with a UTF-8 byte-order mark.
    void markedUtf8() {
        if (!m_encoding)
            m_encoding = Encoding::Utf8;
    }
    // `raw` as UTF-8: a view of `raw` itself or of `storage`. `following`: the bytes the reader
    // holds after it, for the decision.
    std::string_view toUtf8(std::string_view raw, std::string_view following,
                            std::string &storage);
    const std::optional<Encoding> &encoding() const { return m_encoding; }

private:
    std::optional<Encoding> m_encoding;
    GbkCodec m_codec;
};

} // namespace gridvane::text
