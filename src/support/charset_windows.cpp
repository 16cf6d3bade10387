/*
 * Converts text through tables::convert using the held conversion, returning its result.
 */
#include "support/charset.h"

namespace gridvane::charset {

Converter::~Converter() = default;

bool Converter::convert(std::string_view in, std::string &out) {
    return tables::convert(m_conversion, in, out);
}

} // namespace gridvane::charset
