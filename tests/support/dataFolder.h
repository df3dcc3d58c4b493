// A scratch folder that is the game's data folder while it lives; the data folder it replaced comes
// back when it goes. Header only: the programs that use it link the engine, the support library
// does not.
#pragma once
#include "data/data.h"
#include "support/pakWriter.h"
#include "support/scratchFolder.h"

#include <string>

class DataFolder : public ScratchFolder {
public:
    DataFolder() : previous(dataFolderPath) { dataFolderPath = path().string() + "/"; }
    ~DataFolder() { dataFolderPath = previous; }

    // Writes an archive as <name>.PAK.
    void writePak(const std::string& name, const PakWriter& pak) const { write(name + ".PAK", pak.bytes()); }

private:
    std::string previous;
};
