// The archive names of each game's picture sequences, by the number the scripts play them with.
#include "frontend/frontend.h"

#include "data/data.h"

#include <cstdio>

namespace {

const char* const veld2Sequences[] = {"BATL", "GRAP", "CLE1", "CLE2", "COOK", "EXPL", "FALA", "FAL2", "GLIS", "GREN", "JEND",
                                      "MANI", "MER",  "TORD", "PANT", "VERE", "PL21", "PL22", "ENDX", "SORT", "EFER", "STAR",
                                      "MEDU", "PROL", "GRAS", "STRI", "ITRO", "BILL", "PIRA", "PIR2", "VENT", "FIN",  "LAST"};
constexpr int veld2SequenceCount = int(sizeof veld2Sequences / sizeof veld2Sequences[0]);

constexpr int veld3SequenceCount = 64;

// "AN0" to "AN63", made once (the export tools ask from threads of their own).
struct Veld3Names {
    char names[veld3SequenceCount][16]; // room for any int, so the compiler sees no cut
    Veld3Names() {
        for (int i = 0; i < veld3SequenceCount; ++i)
            std::snprintf(names[i], sizeof names[i], "AN%d", i);
    }
};

} // namespace

const char* getSequenceName(int index) {
    static const Veld3Names veld3;
    if (index < 0)
        return nullptr;
    if (gameId == VELD2 && index < veld2SequenceCount)
        return veld2Sequences[index];
    if (gameId == PIMB && index == 0)
        return "PERE";
    if (gameId == VELD3 && index < veld3SequenceCount)
        return veld3.names[index];
    return nullptr;
}
