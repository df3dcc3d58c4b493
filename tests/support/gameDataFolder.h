// A test run against a game data folder of its own: the file layer, the message file's name, the
// launch options and the saved language start empty and are put back when the test ends.
#pragma once
#include "data/data.h"
#include "data/launchOptions.h"
#include "support/dataFolder.h"
#include "support/logCapture.h"
#include "support/pakWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFileLayerForTests();
        previousGame = gameId;
        gameLanguage.clear();
        launchGame.clear();
        launchLanguage.clear();
        std::memset(options.language, 0, sizeof(options.language));
    }
    void TearDown() override {
        resetFileLayerForTests();
        gameLanguage.clear();
        launchGame.clear();
        launchLanguage.clear();
        gameId = previousGame;
    }
    // applyLaunchOptions, and what it logged.
    std::string apply() {
        return captureLog([&] { applyLaunchOptions(); });
    }
    // A language file NAME.PAK whose first entry is `text`.
    void writeLanguage(const std::string& name, const std::string& text) {
        PakWriter pak;
        pak.addStored(std::vector<uint8_t>(text.begin(), text.end()));
        ASSERT_TRUE(pak.writeTo(scratch.file(name + ".PAK")));
    }
    DataFolder scratch;
    GameId previousGame = VELD1;
};
