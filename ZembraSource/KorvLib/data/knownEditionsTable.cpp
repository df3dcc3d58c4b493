// Rows of the known game editions. Each row is a file of an edition as sold: its name, its size
// in bytes and its CRC-32. Only the files we could measure are listed; a list grows by adding
// rows here, and loses its partial mark once it holds every file of its edition.
#include "data/data.h"
#include "data/knownEditions.h"

namespace {

const KnownEditionFile firstGame[] = {
    {"LISTBOD2.PAK", 268430, 0x1B18FC8Bu},
};

const KnownEditionFile spinOff[] = {
    {"PERE.PAK", 296437, 0x52F18C89u},
};

const KnownEditionFile secondGameEnglish[] = {
    {"MER.PAK", 79049, 0x4BC43BD9u},
};

const KnownEditionFile thirdGameEnglish[] = {
    {"AN1.PAK", 306902, 0x66F1688Du},
};

const KnownEditionFile thirdGameSpanish[] = {
    {"AN1.PAK", 306902, 0x66F1688Du},
};

const KnownEditionFile fifthGame[] = {
    {"PURSUIT.PAK", 10869, 0x97E4DE09u},
};

const KnownEditionFile fifthGameWindows[] = {
    {"PURSUIT.PAK", 10869, 0x97E4DE09u},
    {"OBR_RESS.PAK", 1377974, 0x748CDA81u},
    {"OBR_RESS.PAK", 4458284, 0x64792F3Eu},
};

template <size_t N> std::vector<KnownEditionFile> rows(const KnownEditionFile (&list)[N]) {
    return std::vector<KnownEditionFile>(list, list + N);
}

} // namespace

KnownEditions makeBuiltInKnownEditions() {
    KnownEditions editions;
    editions[0] = rows(firstGame);
    editions[1] = rows(spinOff);
    editions[2] = rows(secondGameEnglish);
    // 3: the second game's other language files; 7 to 10: fifth-game files of further releases.
    editions[4] = rows(thirdGameEnglish);
    editions[5] = rows(thirdGameSpanish);
    editions[6] = rows(fifthGame);
    editions[11] = rows(fifthGameWindows);
    editions.partial.fill(true);
    return editions;
}
