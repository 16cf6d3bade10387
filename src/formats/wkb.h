// Little-endian WKB as every writer of the project forms it (the C interface's outlines, the
// GeoPackage writer's blobs): numbers and geometries appended to a byte buffer.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace gridvane::formats {

void appendWkbUint32(std::vector<unsigned char> &out, uint32_t v);
void appendWkbDouble(std::vector<unsigned char> &out, double d);
// A point: byte order, type 1, x and y.
void appendWkbPoint(std::vector<unsigned char> &out, double x, double y);
// A polygon of one ring (closed by the caller): byte order, type 3, one ring, its points.
void appendWkbPolygon(std::vector<unsigned char> &out,
                      const std::vector<std::pair<double, double>> &ring);

} // namespace gridvane::formats
