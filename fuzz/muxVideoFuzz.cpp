// A MUX video over any bytes: the header, the sound gathered at opening and the walk over every
// frame with its picture records stay inside the file and the 320 x 200 frame.
#include "fuzzFolder.h"

#include "data/data.h"
#include "frontend/frontend.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFolder::quiet();
    const std::filesystem::path& folder = fuzzFolder::root();
    std::filesystem::create_directories(folder / "cd" / "ORVANE");
    std::ofstream(folder / "cd" / "ORVANE" / "AN1.MUX", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    dataFolderPath = folder.string() + "/";
    MuxVideo mux;
    if (!openMuxVideo(1, mux, true))
        return 0;
    MuxFrameWalk walk;
    startMuxFrameWalk(mux, walk);
    while (nextMuxFrame(mux, walk)) {
    }
    return 0;
}
