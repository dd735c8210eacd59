// The bit count a .bmp file's header declares (bytes 28 and 29, little-endian); 0 for a file too
// short to hold it.
#pragma once

#include <fstream>
#include <string>

namespace lumavert::testing {

inline int BmpBitCount(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char header[30] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
  return header[28] | (header[29] << 8);
}

}  // namespace lumavert::testing
