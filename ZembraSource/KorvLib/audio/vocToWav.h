// Creative Voice Files to RIFF WAVE, in memory, for the engine's loaders.
#pragma once
#include <cstddef>
#include <cstdint>

// Converts VOC bytes into a new PCM WAVE buffer (malloc'd, freed by the caller with std::free).
// On failure returns false with *wav null and *wavSize 0.
bool convertVocToWav(const uint8_t* voc, size_t size, uint8_t** wav, size_t* wavSize);
// Whether the bytes begin with the Creative signature ("Creative Voice File" and 0x1A).
bool hasCreativeSignature(const uint8_t* data, size_t size);
