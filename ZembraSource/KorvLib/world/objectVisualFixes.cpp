// Per-game visual fixes: a text table that moves, turns or resizes particular 3D objects when they
// are drawn, reaching frame drawing through objectDrawHook.
#include "data/data.h"
#include "platform/platform.h"
#include "world/world.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

// Keeps a table of corrections for particular 3D objects and applies them at draw time.
// loadObjectVisualFixes builds the running game's text, parses it into objectVisualFixes and sets
// objectDrawHook, so it must run once gameId is known. Drawing then calls applyObjectVisualFix for
// an actor slot, which alters the position, angles and scale passed to it and leaves the actor
// itself unchanged.
std::vector<ObjectVisualFix> objectVisualFixes;

namespace {

constexpr const char* kLegend =
    "# floor world room body  dx dy dz  dalpha dbeta dgamma (1024 = a full turn)  sizeX sizeY sizeZ (%)  growX growY "
    "growZ (0 both, 1 +, -1 -)\r\n";

std::string fixTextForGame(int game) {
    std::string text = "# Object visual fixes\r\n";
    text += kLegend;
    // A game without a row of its own gets just the two comment lines, which parse to an empty
    // table.
    if (game == VELD1)
        text += "0 7 0 5  79 62 0  0 0 0  86 91 100  1 1 0\r\n";
    else if (game == PIMB)
        text += "16 21 1 25  1 0 35  2 0 0  83 100 100  1 1 1\r\n";
    return text;
}

// The second remainder is needed because % keeps the sign in C++: -24 gives -24, then 1000.
int wrapVisualTurn(int angle) { return ((angle % 1024) + 1024) % 1024; }

} // namespace

std::vector<ObjectVisualFix> parseObjectVisualFixes(std::string_view text) {
    std::vector<ObjectVisualFix> fixes;
    for (std::string_view line : splitLines(text)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The first ten columns are required, so in practice the defaults serve the last six: a
        // ten-number row keeps its size at 100 % and grows to both sides.
        int32_t values[16] = {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100, 100, 0, 0, 0};
        int count = 0;
        size_t at = 0;
        while (count < 16) {
            at = line.find_first_not_of(kSpaces, at);
            if (at == std::string_view::npos)
                break;
            const size_t end = std::min(line.find_first_of(kSpaces, at), line.size());
            int32_t value = 0;
            // from_chars accepts no plus sign and reports values that do not fit, so "+5" or an
            // oversized number ends the row just as a letter does.
            const auto [stop, error] = std::from_chars(line.data() + at, line.data() + end, value);
            if (error != std::errc() || stop != line.data() + end)
                break; // a word that is not a whole number ends the row
            values[count++] = value;
            at = end;
        }
        // A row cut short before its tenth number is dropped whole instead of being applied in
        // part.
        if (count < 10)
            continue;
        ObjectVisualFix f;
        f.floor = values[0], f.world = values[1], f.room = values[2], f.body = values[3];
        f.dx = values[4], f.dy = values[5], f.dz = values[6];
        f.dalpha = values[7], f.dbeta = values[8], f.dgamma = values[9];
        f.sizeX = values[10], f.sizeY = values[11], f.sizeZ = values[12];
        f.growX = values[13], f.growY = values[14], f.growZ = values[15];
        fixes.push_back(f);
    }
    return fixes;
}

void loadObjectVisualFixes() {
    // The hook is set even when the table stays empty; drawing then passes through unchanged.
    objectDrawHook = applyObjectVisualFix;
    objectVisualFixes.clear();
    if (gameId != ORVANE)
        objectVisualFixes = parseObjectVisualFixes(fixTextForGame(gameId));
    std::printf("[MAIN] Object fixes: %d for this game\n", int(objectVisualFixes.size()));
}

bool applyObjectVisualFix(int slot, int* x, int* y, int* z, int* alpha, int* beta, int* gamma, ObjectScale* scale) {
    if (slot < 0 || slot >= kActorSlots)
        return true;
    const Actor& actor = actors[slot];
    // The first row that fits is applied and ends the search, so of two rows for the same object
    // the later one has no effect.
    for (const ObjectVisualFix& f : objectVisualFixes) {
        if (f.floor != currentFloor)
            continue;
        // An actor with a world object is matched by that number alone, and the row's room and
        // body are ignored: "0 7 0 5" fits object 7 on floor 0 in any room. An actor without one
        // needs a row with a negative world and the same room and body.
        const bool matches = actor.worldObjectIndex >= 0 ? f.world == actor.worldObjectIndex
                                                         : f.world < 0 && f.room == actor.room && f.body == actor.body;
        if (!matches)
            continue;
        *x += f.dx, *y += f.dy, *z += f.dz;
        *alpha = wrapVisualTurn(*alpha + f.dalpha);
        *beta = wrapVisualTurn(*beta + f.dbeta);
        *gamma = wrapVisualTurn(*gamma + f.dgamma);
        // Position and angles are added to, but scale and anchor are replaced: 86 % becomes 0.86
        // whatever was there before.
        scale->scale[0] = float(f.sizeX) / 100.0f;
        scale->scale[1] = float(f.sizeY) / 100.0f;
        scale->scale[2] = float(f.sizeZ) / 100.0f;
        scale->anchor[0] = float(f.growX);
        scale->anchor[1] = float(f.growY);
        scale->anchor[2] = float(f.growZ);
        return true;
    }
    return true;
}
