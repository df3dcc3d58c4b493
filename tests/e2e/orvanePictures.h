// What python3 draws from the second demo's archives (tools/fixtures/orvaneScreenPicture.py), apart
// from the program's code: a picture entry with 2D animations over it (with "--halved", a 640 x 400
// one at half its size), or a mask ("--mask"), as 320 x 200 RGBA.
#pragma once
#include "support/dataFolder.h"
#include "support/fixtureTool.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvaneDemo {

// Runs a script of tools/fixtures with python3, each argument a word of its own, what it prints in
// the file `printed` when one is named: a failure says what python said (fixtureToolRan).
inline ::testing::AssertionResult pythonRan(const std::string& script, const std::vector<std::string>& arguments,
                                            const std::string& printed = "") {
    std::string command = "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/" + script);
    for (const std::string& argument : arguments)
        command += " " + shellQuoted(argument);
    return fixtureToolRan(printed.empty() ? command : command + " >" + shellQuoted(printed));
}

// A drawing: its mode ("", "--halved" or "--mask") and its arguments as the script takes them after
// its output file, a word each (an archive's path may hold spaces and quotes).
struct Drawing {
    std::string mode;
    std::vector<std::string> arguments;
};

// Several drawings made in one run of python: their pictures (or masks), in order. The list gives
// the script one argument a line, an empty line after each call; the list and the pictures lie in a
// folder whose name holds a space and an apostrophe, as a checkout's path may. Where python fails,
// the test fails with what it said (and the pictures are empty).
inline std::vector<std::vector<uint8_t>> drawnByPython(DataFolder& data, const std::vector<Drawing>& drawings) {
    const std::string folder = "python's drawings/";
    std::string list;
    for (size_t i = 0; i < drawings.size(); ++i) {
        std::vector<std::string> words = {data.file(folder + "drawn" + std::to_string(i) + ".rgba")};
        if (!drawings[i].mode.empty())
            words.insert(words.begin(), drawings[i].mode);
        words.insert(words.end(), drawings[i].arguments.begin(), drawings[i].arguments.end());
        for (const std::string& word : words) {
            EXPECT_TRUE(!word.empty() && word.find('\n') == std::string::npos) << "no line of the list: '" << word << "'";
            list += word + "\n";
        }
        list += "\n";
    }
    data.write(folder + "list.txt", list);
    const ::testing::AssertionResult ran = pythonRan("orvaneScreenPicture.py", {"--each", data.file(folder + "list.txt")});
    EXPECT_TRUE(ran);
    std::vector<std::vector<uint8_t>> pictures;
    for (size_t i = 0; i < drawings.size(); ++i)
        pictures.push_back(ran ? data.read(folder + "drawn" + std::to_string(i) + ".rgba") : std::vector<uint8_t>());
    return pictures;
}

// One drawing: its arguments and its mode.
inline std::vector<uint8_t> pictureDrawnByPython(DataFolder& data, const std::vector<std::string>& arguments,
                                                 const std::string& mode = "") {
    return drawnByPython(data, {{mode, arguments}})[0];
}

} // namespace orvaneDemo
