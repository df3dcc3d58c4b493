// Bytes as lower-case hex text, two digits a byte: for messages and for the JSON descriptions the
// python3 fixture writers read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string hex(const std::vector<uint8_t>& bytes);
