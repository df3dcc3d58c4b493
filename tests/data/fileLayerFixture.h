// A fresh file layer per test: the folder globals, the game CD image, the caches and the language
// pack start empty, and the test runs in its own scratch folder.
#pragma once
#include "data/data.h"
#include "data/dataFile.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>
#include <optional>

class FileLayerTest : public testing::Test {
protected:
    ScratchFolder scratch;
    std::optional<CurrentDirectory> inScratch;

    void SetUp() override {
        resetFileLayerForTests();
        clearFolders();
        inScratch.emplace(scratch.path());
    }
    void TearDown() override {
        inScratch.reset();
        resetFileLayerForTests();
        clearFolders();
    }
    static void clearFolders() {
        dataFolderPath.clear();
        gameCdImagePath.clear();
        gameCdCuePath.clear();
        gameCdFolder.clear();
    }
    // The whole file read through the file layer, or nothing when open fails.
    static std::optional<std::string> readThrough(const char* name) {
        DataFile f;
        if (!f.open(name))
            return std::nullopt;
        std::string bytes(size_t(f.getSize()), '\0');
        bytes.resize(f.read(bytes.data(), bytes.size()));
        return bytes;
    }
    // dataFileExists must answer what open finds, for every name.
    static void expectExistsAgreesWithOpen(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            DataFile f;
            EXPECT_EQ(dataFileExists(name), f.open(name)) << name;
        }
    }
};
