// A test-only encoder of the imploded method (PAK method 1, ZIP method 6), written from the format
// alone so that an independent decoder (Info-ZIP unzip) can judge its output and ours alike.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One step of the stream: a literal byte, or a copy of `length` bytes from `distance` back.
struct ImplodeToken {
    bool literal = true;
    uint8_t byte = 0;
    int distance = 0; // 1 .. 4096 (4 KB dictionary) or 8192 (8 KB)
    int length = 0;   // 2 .. 320 without the literal tree, 3 .. 321 with it
};

// info: 2 = 8 KB dictionary, 4 = literal tree (the ZIP general-purpose flag bits 1 and 2).
std::vector<uint8_t> implodeTokens(const std::vector<ImplodeToken>& tokens, uint8_t info);
// Greedy LZ77 parse of data, then implodeTokens.
std::vector<ImplodeToken> parseForImplode(const std::vector<uint8_t>& data, uint8_t info);
std::vector<uint8_t> implode(const std::vector<uint8_t>& data, uint8_t info);
// The bytes a token list stands for (bytes before the start read as 0).
std::vector<uint8_t> expandTokens(const std::vector<ImplodeToken>& tokens);
// A ZIP archive with one entry of compression method 6 holding the imploded bytes.
std::vector<uint8_t> zipWithImplodedEntry(const std::string& entryName, const std::vector<uint8_t>& imploded,
                                          const std::vector<uint8_t>& original, uint8_t info);
