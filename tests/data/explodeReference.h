// The imploded method as the python decoder written from the format alone reads it
// (tools/fixtures/explode.py): the judge of what a stream that ends early decodes to.
#pragma once
#include "support/scratchFolder.h"

#include <cstdint>
#include <string>
#include <vector>

struct ExplodeJob {
    std::vector<uint8_t> packed;
    size_t size;
    uint8_t info;
};

// Each job's `size` bytes as the games read its stream (past its end, zero bits), zero where
// nothing was decoded; one python run for all of them. Empty results when python3 fails.
inline std::vector<std::vector<uint8_t>> explodeByReference(const std::vector<ExplodeJob>& jobs) {
    ScratchFolder folder;
    std::string command = "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/explode.py");
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::string name = std::to_string(i);
        folder.write(name + ".packed", jobs[i].packed);
        command += " " + shellQuoted(folder.file(name + ".packed")) + " " + shellQuoted(folder.file(name + ".out")) + " " +
                   std::to_string(jobs[i].size) + " " + std::to_string(jobs[i].info);
    }
    std::vector<std::vector<uint8_t>> outputs(jobs.size());
    if (runCommand(command) == 0)
        for (size_t i = 0; i < jobs.size(); ++i)
            outputs[i] = folder.read(std::to_string(i) + ".out");
    return outputs;
}
