#include "support/pakWriter.h"

#include <fstream>

static void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

int PakWriter::add(const PakWriterEntry& entry) {
    entries.push_back(entry);
    return int(entries.size()) - 1;
}

int PakWriter::addStored(const std::vector<uint8_t>& bytes, const std::string& name) {
    PakWriterEntry e;
    e.data = bytes;
    e.name = name;
    return add(e);
}

std::vector<uint8_t> PakWriter::bytes() const {
    const size_t slots = entries.size() + size_t(trailingEmptySlots);
    std::vector<uint8_t> out(4 + 4 * slots, 0); // a zero word, then one offset per slot
    for (size_t i = 0; i < entries.size(); ++i) {
        const PakWriterEntry& e = entries[i];
        const uint32_t offset = uint32_t(out.size());
        for (int b = 0; b < 4; ++b)
            out[4 + 4 * i + b] = uint8_t(offset >> (8 * b));
        putU32(out, e.extraSize);
        if (e.extraSize > 4)
            out.resize(out.size() + e.extraSize - 4, 0);
        putU32(out, e.packedSize.value_or(uint32_t(e.data.size())));
        putU32(out, e.unpackedSize.value_or(uint32_t(e.data.size())));
        out.push_back(e.method);
        out.push_back(e.info);
        const uint16_t nameLength = uint16_t(e.name.size());
        out.push_back(uint8_t(nameLength));
        out.push_back(uint8_t(nameLength >> 8));
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

bool PakWriter::writeTo(const std::string& path) const {
    std::vector<uint8_t> b = bytes();
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(f);
}
