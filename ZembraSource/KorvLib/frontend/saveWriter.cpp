// Writes a save of the first four games in the layout of the game: the header with the blocks'
// offsets, the small picture, palette and description, the state block, the vars and the actors.
#include "data/data.h"
#include "frontend/saveFields.h"
#include "frontend/saveLayout.h"

#include <algorithm>
#include <cstdio>

namespace {

void putWordAt(std::vector<uint8_t>& out, size_t at, uint32_t value) { putU32be(out.data() + at, value); }

} // namespace

std::vector<uint8_t> writeSave(const SaveContents& c, int game) {
    const SaveLayout layout = saveLayoutForGame(game);
    const bool wide = layout.wideRecords;
    std::vector<uint8_t> out(kSaveHeaderBytes, 0);
    if (game == PIMB) {
        for (size_t word = 2; word < 5; ++word)
            putWordAt(out, word * 4, uint32_t(kSaveHeaderBytes));
    } else {
        const uint32_t afterPicture = uint32_t(kSaveHeaderBytes + kSavePictureBytes);
        const uint32_t afterPalette = afterPicture + (wide ? uint32_t(kSavePaletteBytes) : 0);
        putWordAt(out, 0, uint32_t(kSaveHeaderBytes));
        putWordAt(out, 4, afterPicture);
        if (wide)
            putWordAt(out, 8, afterPalette);
        putWordAt(out, wide ? 12 : 8, afterPalette + uint32_t(kSaveDescriptionBytes));
        SaveFieldWriter blocks{out, layout};
        blocks.bytes(c.picture, kSavePictureBytes);
        if (wide)
            blocks.bytes(c.palette, kSavePaletteBytes);
        std::vector<uint8_t> description(c.description.begin(), c.description.end());
        description.resize(kSaveDescriptionBytes - 1);
        blocks.bytes(description, kSaveDescriptionBytes);
    }

    SaveFieldWriter io{out, layout, wide ? kSaveXorKey : uint8_t(0)};
    // As many entries as the count, except: the first game's fixed table, and the third game's
    // split words, which store every object of the table whatever the count carried beside them
    // (the game indexes them all, and a load grows its table to what is stored).
    int entries = std::max<int>(c.worldObjectCount, 0);
    if (layout.thirdGameExtras)
        entries = int(std::min<size_t>(c.worldObjects.size(), kMostSavedObjects));
    if (game == VELD1) {
        // The first game's saves hold a table of 300 under the real count; a larger world keeps
        // only those.
        if (c.worldObjects.size() > size_t(kVeld1SavedObjects))
            std::printf("[MAIN] WARNING: %zu world objects, a save of this game holds %d\n", c.worldObjects.size(),
                        kVeld1SavedObjects);
        entries = kVeld1SavedObjects;
    }
    saveStateHeadFields(io, c);
    if (layout.thirdGameExtras) {
        io.word(int16_t(std::min(entries, kVeld3CountSplit)));
        io.word(int16_t(entries - std::min(entries, kVeld3CountSplit)));
    }
    for (int i = 0; i < entries; ++i) {
        const WorldObject o = size_t(i) < c.worldObjects.size() ? c.worldObjects[size_t(i)] : WorldObject{};
        saveWorldObjectFields(io, o);
    }
    if (wide && !layout.thirdGameExtras)
        for (int i = entries; i < kVeld2ObjectSlots; ++i)
            for (int k = 0; k < kObjectWordsLaterGames; ++k)
                io.word(int16_t(0));
    saveStateTailFields(io, c);
    if (layout.thirdGameExtras) {
        if (c.extraBytes.empty())
            io.bytes({}, kSaveExtraZeroBytes);
        else
            io.bytes(c.extraBytes, c.extraBytes.size());
    }

    io.key = 0;
    putWordAt(out, wide ? 16 : 12, uint32_t(out.size()));
    const size_t varsCount = std::min<size_t>(c.vars.size(), UINT16_MAX);
    io.word(uint16_t(varsCount));
    io.key = wide ? kSaveXorKey : uint8_t(0);
    io.bytes(c.vars, varsCount);
    io.key = 0;

    putWordAt(out, wide ? 20 : 16, uint32_t(out.size()));
    for (const Actor& a : c.actors)
        saveActorFields(io, a);
    return out;
}
