// What python3 draws from the second demo's archives (tools/fixtures/orvaneScreenPicture.py), apart
// from the program's code: a picture entry with 2D animations over it (with "--halved", a 640 x 400
// one at half its size), or a mask ("--mask"), as 320 x 200 RGBA.
#pragma once
#include "support/dataFolder.h"
#include "support/scratchFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvaneDemo {

inline std::string screenPictureScript() { return "python3 " + sourceDir() + "/tools/fixtures/orvaneScreenPicture.py "; }
inline std::vector<uint8_t> drawnByPython(DataFolder& data, const std::string& arguments, const std::string& mode = "") {
    const std::string out = data.file("drawn.rgba");
    commandOutput(screenPictureScript() + mode + " " + out + " " + arguments);
    return data.read("drawn.rgba");
}

} // namespace orvaneDemo
