// Sound checked against independent tools: 16-bit stereo WAVE bytes of the mix, the strongest
// frequency as sox's spectrum shows it, the loudness over time, and the samples of a WAVE file.
// Header only: the programs that use it link the engine, the support library does not.
#pragma once
#include "data/entryReader.h"
#include "support/scratchFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

// 44 100 Hz stereo samples (interleaved, -1..1) as a 16-bit PCM WAVE file.
inline std::vector<uint8_t> wavBytes(const std::vector<float>& stereo) {
    std::vector<uint8_t> out(44);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    const uint32_t dataSize = uint32_t(stereo.size() * 2);
    std::memcpy(&out[0], "RIFF", 4);
    put(4, 36 + dataSize, 4);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 2, 2);
    put(24, 44100, 4);
    put(28, 44100 * 4, 4);
    put(32, 4, 2);
    put(34, 16, 2);
    std::memcpy(&out[36], "data", 4);
    put(40, dataSize, 4);
    for (float v : stereo) {
        const float c = v > 1 ? 1 : v < -1 ? -1 : v;
        const int16_t s = int16_t(std::lrint(c * 32767));
        out.push_back(uint8_t(s));
        out.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return out;
}

// The strongest frequency above 50 Hz of the left channel between two times, from the spectrum
// sox prints, refined between its bins by a parabola through the log powers.
// `filter`: sox effects applied first (as "highpass 300"), none when empty.
inline double peakFrequency(const std::string& wav, double from, double length, const std::string& filter = "") {
    std::istringstream in(commandOutput("sox " + shellQuoted(wav) + " -n remix 1 " + filter + " trim " + std::to_string(from) +
                                        " " + std::to_string(length) + " stat -freq 2>&1"));
    std::vector<std::pair<double, double>> spectrum;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        double f, power;
        std::string rest;
        if (fields >> f >> power && !(fields >> rest))
            spectrum.push_back({f, power});
    }
    // sox prints the spectrum of each window in turn; the first one is enough.
    for (size_t i = 1; i < spectrum.size(); ++i)
        if (spectrum[i].first < spectrum[i - 1].first) {
            spectrum.resize(i);
            break;
        }
    size_t best = 0;
    for (size_t i = 1; i + 1 < spectrum.size(); ++i)
        if (spectrum[i].first > 50 && spectrum[i].second > spectrum[best].second)
            best = i;
    if (best == 0 || best + 1 >= spectrum.size())
        return 0;
    const double a = std::log(spectrum[best - 1].second + 1e-12), b = std::log(spectrum[best].second + 1e-12),
                 c = std::log(spectrum[best + 1].second + 1e-12);
    const double shift = 0.5 * (a - c) / (a - 2 * b + c);
    return spectrum[best].first + shift * (spectrum[best + 1].first - spectrum[best].first);
}

// RMS of the left channel in windows of 20 ms, scaled so that the loudest window is 1.
inline std::vector<double> envelopeOf(const std::vector<float>& stereo) {
    const size_t window = 882;
    std::vector<double> rms;
    for (size_t start = 0; start + window <= stereo.size() / 2; start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i)
            sum += double(stereo[2 * i]) * stereo[2 * i];
        rms.push_back(std::sqrt(sum / window));
    }
    double peak = 0;
    for (double v : rms)
        peak = std::max(peak, v);
    for (double& v : rms)
        v = peak > 0 ? v / peak : 0;
    return rms;
}

// The 16-bit samples of a WAVE file's data chunk as they are stored (channels interleaved), -1..1.
inline std::vector<float> readWavSamples(const std::vector<uint8_t>& wav) {
    std::vector<float> out;
    EntryReader in(wav.data(), wav.size());
    // Skip to the data chunk.
    size_t p = 12;
    while (p + 8 <= wav.size() && std::memcmp(&wav[p], "data", 4) != 0)
        p += 8 + size_t(in.u32At(p + 4));
    for (p += 8; p + 1 < wav.size(); p += 2)
        out.push_back(float(in.s16At(p)) / 32768.0f);
    return out;
}
