// A raw deflate stream (no zlib header or checksum) of some bytes, written by zlib at its best
// compression: the form archive entries hold.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> rawDeflate(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> rawDeflate(const std::string& text);
