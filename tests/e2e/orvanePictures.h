// What python3 draws from the second demo's archives (tools/fixtures/orvaneScreenPicture.py), apart
// from the program's code: a picture entry with 2D animations over it (with "--halved", a 640 x 400
// one at half its size), or a mask ("--mask"), as 320 x 200 RGBA.
#pragma once
#include "support/dataFolder.h"
#include "support/scratchFolder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvaneDemo {

inline std::string screenPictureScript() {
    return "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/orvaneScreenPicture.py") + " ";
}

// Several drawings made in one run of python, each a mode ("", "--halved" or "--mask") and its
// arguments as the script takes them after its output file: their pictures (or masks), in order.
inline std::vector<std::vector<uint8_t>> drawnByPython(DataFolder& data,
                                                       const std::vector<std::pair<std::string, std::string>>& drawings) {
    std::string list;
    for (size_t i = 0; i < drawings.size(); ++i)
        list += drawings[i].first + " " + data.file("drawn" + std::to_string(i) + ".rgba") + " " + drawings[i].second + "\n";
    data.write("drawings.txt", list);
    commandOutput(screenPictureScript() + "--each " + shellQuoted(data.file("drawings.txt")));
    std::vector<std::vector<uint8_t>> pictures;
    for (size_t i = 0; i < drawings.size(); ++i)
        pictures.push_back(data.read("drawn" + std::to_string(i) + ".rgba"));
    return pictures;
}

// One drawing: a mode and its arguments.
inline std::vector<uint8_t> drawnByPython(DataFolder& data, const std::string& arguments, const std::string& mode = "") {
    return drawnByPython(data, {{mode, arguments}})[0];
}

} // namespace orvaneDemo
