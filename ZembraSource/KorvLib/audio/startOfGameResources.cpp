// The audio part of the start of a game: the music driver, the sample priorities and the entry
// caches of the music and sample archives.
#include "audio/audio.h"

#include "audio/gameSamples.h"
#include "data/data.h"

#include <cstdlib>

std::unique_ptr<HqrCache> listMus;

bool startMusicDriver() {
    // The emulated driver reports whether it started; the pause menu's music switch follows it.
    return initAdlib() != 0;
}

void loadSamplePriorities() {
    std::free(samplePriorities);
    int count = 0;
    samplePriorities = loadFile("PRIORITY.OBR", &count);
    samplePriorityCount = count;
}

void createSoundCaches() {
    listMus = createHqrCache("LISTMUS", 110000);
    createSampleCache();
}
