// A GeoJSON feature's text as a JSON value that keeps its members in their order, read in time
// linear in its size: objects with many members (a layer of a thousand attributes) are indexed
// while they are read, where a search per member would cost the square of their number.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace gridvane::formats {

// The value of the JSON text; a discarded value when the text is no JSON. A name an object
// repeats stands where it first appears, with its last value.
nlohmann::ordered_json parseOrderedJson(std::string_view text);

} // namespace gridvane::formats
