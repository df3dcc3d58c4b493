#include "data/gameDetection.h"

#include "data/data.h"
#include "platform/mainThread.h"

#include <SDL.h>

#include <cstdio>

int gameId = VELD1;

struct GameMarker {
    const char* file;
    int id;
    const char* title;
};

// The first marker file present decides.
static const GameMarker gameMarkers[] = {
    {"PERE.PAK", PIMB, "Pimbleroth"},   {"VELD2.flag", VELD2, "Veldrake 2"}, {"LISTBOD2.PAK", VELD1, "Veldrake"},
    {"MER.PAK", VELD2, "Veldrake 2"},   {"AN1.PAK", VELD3, "Veldrake 3"},    {"PURSUIT.PAK", ORVANE, "Orvane"},
};

void detectGame() {
    for (const GameMarker& marker : gameMarkers) {
        if (!dataFileExists(marker.file))
            continue;
        gameId = marker.id;
        CVars.resize(size_t(cvarCountForGame(gameId))); // new entries zero, existing ones kept
        cvarIdTable = cvarIdTableForGame(gameId);
        std::printf("[MAIN] %s\n", marker.title);
        if (mainWindow)
            SDL_SetWindowTitle(mainWindow, marker.title);
        return;
    }
    std::printf("[MAIN] FATAL: Game detection failed...\n");
    fatalFileError("no game was found in the data folder");
}
