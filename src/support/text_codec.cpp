#include "support/text_codec.h"

#include "support/legacy_numbers.h"
#include "support/platform.h"
#include "support/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace gridvane::text {

void GbkCodec::toGbk(std::string_view utf8, std::string &out) {
    out.clear();
    if (utf8::isAscii(utf8)) {
        out.assign(utf8);
        return;
    }
    // GB18030 writes every character GBK holds with GBK's own two bytes, and everything else
    // in its four-byte forms; the one exception, the euro sign (GBK 0x80), gets GB18030's A2 E3,
    // which reads back. An invalid UTF-8 sequence becomes one '?' (its lead byte and the
    // continuation bytes after it).
    while (!utf8.empty()) {
        const size_t valid = utf8::validPrefix(utf8);
        const size_t written = out.size();
        if (valid > 0 && !m_toGb18030.convert(utf8.substr(0, valid), out)) {
            // A character the converter has no code for (glibc lacks a few private-use ones), or
            // no converter at all: character by character, a '?' for each that cannot be written.
            out.resize(written);
            std::string_view run = utf8.substr(0, valid);
            while (!run.empty()) {
                size_t n = 1;
                while (n < run.size() && (static_cast<unsigned char>(run[n]) & 0xC0) == 0x80)
                    ++n;
                const size_t before = out.size();
                if (!m_toGb18030.convert(run.substr(0, n), out)) {
                    out.resize(before);
                    out.push_back('?');
                }
                run.remove_prefix(n);
            }
        }
        utf8.remove_prefix(valid);
        if (utf8.empty())
            break;
        out.push_back('?');
        utf8.remove_prefix(1);
        while (!utf8.empty() && (static_cast<unsigned char>(utf8.front()) & 0xC0) == 0x80)
            utf8.remove_prefix(1);
    }
}

bool GbkCodec::fromGbk(std::string_view bytes, std::string &out) {
    out.clear();
    if (utf8::isAscii(bytes)) {
        out.assign(bytes);
        return true;
    }
    // GB18030 reads every GBK file the same; GBK's own converter still reads the lone 0x80
    // (euro sign) of older files.
    if (m_fromGb18030.convert(bytes, out))
        return true;
    out.clear();
    if (m_fromGbk.convert(bytes, out))
        return true;
    out.clear();
    return false;
}

namespace {
// Whether a character belongs to GB2312, the common set of Chinese characters and symbols (its
// GBK form is two bytes, lead A1..F7, trail A1..FE). A table of the BMP, made once.
bool inGb2312(char32_t u) {
    static const std::vector<bool> table = [] {
        std::vector<bool> t(0x10000, false);
        charset::Converter toGbk(charset::Conversion::Utf8ToGbk);
        std::string in, out;
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            in.clear();
            out.clear();
            utf8::append(in, c);
            if (toGbk.convert(in, out) && out.size() == 2) {
                unsigned char lead = static_cast<unsigned char>(out[0]);
                unsigned char trail = static_cast<unsigned char>(out[1]);
                t[c] = lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
            }
        }
        return t;
    }();
    return u < 0x10000 && table[u];
}

// Whether two bytes are the GBK form of a GB2312 character: the 94 x 94 table from A1 A1 holds
// them in the rows A1..F7; what the converter gives as private use (the user-defined rows
// F8..FE, and unassigned places) is not one.
bool gb2312Pair(unsigned char lead, unsigned char trail) {
    static const std::vector<bool> table = [] {
        std::vector<bool> t(94 * 94, false);
        charset::Converter fromGbk(charset::Conversion::GbkToUtf8);
        std::string out;
        for (int l = 0; l < 94; ++l)
            for (int r = 0; r < 94; ++r) {
                const char in[2] = {static_cast<char>(0xA1 + l), static_cast<char>(0xA1 + r)};
                out.clear();
                if (!fromGbk.convert(std::string_view(in, 2), out) || out.empty())
                    continue;
                char32_t u = utf8::decode(out).at(0);
                t[static_cast<size_t>(l * 94 + r)] = !(u >= 0xE000 && u <= 0xF8FF);
            }
        return t;
    }();
    if (lead < 0xA1 || lead > 0xFE || trail < 0xA1 || trail > 0xFE)
        return false;
    return table[static_cast<size_t>((lead - 0xA1) * 94 + (trail - 0xA1))];
}
} // namespace

void EncodingDetector::feedByte(unsigned char c) {
    // UTF-8: validity, and the GB2312 characters (symbols and hanzi) it would give.
    if (m_utf8Valid) {
        if (m_utf8Need == 0) {
            if (c < 0x80) {
            } else if (c >= 0xC2 && c <= 0xDF) {
                m_utf8Need = 1, m_utf8Code = c & 0x1F, m_utf8Length = 2;
            } else if (c >= 0xE0 && c <= 0xEF) {
                m_utf8Need = 2, m_utf8Code = c & 0x0F, m_utf8Length = 3;
            } else if (c >= 0xF0 && c <= 0xF4) {
                m_utf8Need = 3, m_utf8Code = c & 0x07, m_utf8Length = 4;
            } else {
                m_utf8Valid = false;
            }
        } else if ((c & 0xC0) != 0x80) {
            m_utf8Valid = false;
        } else {
            m_utf8Code = (m_utf8Code << 6) | (c & 0x3F);
            if (--m_utf8Need == 0) {
                const char32_t u = m_utf8Code;
                const bool overlong =
                    (m_utf8Length == 3 && u < 0x800) || (m_utf8Length == 4 && u < 0x10000);
                if (overlong || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF)
                    m_utf8Valid = false;
                else
                    m_utf8Score += inGb2312(u) ? 1 : -1;
            }
        }
    }
    // GB18030 structure, and the GB2312 characters it would give (two bytes A1..F7 A1..FE, the
    // symbols' rows included; the user-defined rows F8..FE are private use and count against).
    switch (m_gbState) {
    case 0:
        if (c >= 0x81 && c <= 0xFE) {
            m_gbLead = c;
            m_gbState = 1;
        }
        break;
    case 1:
        if (c >= 0x30 && c <= 0x39) {
            m_gbState = 2;
            --m_gbScore;
        } else {
            m_gbScore += gb2312Pair(m_gbLead, c) ? 1 : -1;
            m_gbState = 0;
        }
        break;
    case 2:
        m_gbState = 3;
        break;
    default:
        m_gbState = 0;
        break;
    }
}

void EncodingDetector::feed(std::string_view bytes) {
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (m_seen < 3) {
            m_head[m_seen] = c;
            if (m_seen == 2 && m_head[0] == 0xEF && m_head[1] == 0xBB && m_head[2] == 0xBF)
                m_bom = true;
        }
        ++m_seen;
        feedByte(c);
    }
}

Encoding EncodingDetector::result() const {
    if (m_bom)
        return Encoding::Utf8;
    const bool utf8Whole = m_utf8Valid && m_utf8Need == 0;
    return utf8Whole && m_utf8Score > m_gbScore ? Encoding::Utf8 : Encoding::Gbk;
}

std::string_view InputDecoder::toUtf8(std::string_view raw, std::string_view following,
                                      std::string &storage) {
    if (utf8::isAscii(raw))
        return raw;
    if (!m_encoding) {
        // Whole lines only: a character cut at the end of the buffer would look invalid.
        const size_t end = following.find_last_of('\n');
        EncodingDetector detector;
        detector.feed(raw);
        detector.feed("\n");
        if (end != std::string_view::npos)
            detector.feed(following.substr(0, end + 1));
        m_encoding = detector.result();
    }
    if (*m_encoding == Encoding::Utf8) {
        if (utf8::isValid(raw))
            return raw;
    } else {
        storage.clear();
        if (m_codec.fromGbk(raw, storage))
            return storage;
    }
    storage = utf8::encode(utf8::decode(raw));
    return storage;
}

} // namespace gridvane::text
