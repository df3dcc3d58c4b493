// The start palette read from the resource archive.
#include "render/render.h"
#include "support/gameDataFolder.h"
#include "support/logCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST_F(DataFolderTest, APaletteEntryTooLargeForThePictureBufferKeepsThePalette) {
    gameId = VELD3;
    PakWriter ress;
    // Three small entries come first so that the large one is entry 3, where this game has its
    // palette.
    for (int entry = 0; entry < 3; ++entry)
        ress.addStored({1});
    ress.addStored(std::vector<uint8_t>(70000, 0x55)); // more than a picture and its palette
    ASSERT_TRUE(ress.writeTo(scratch.file("OBR_RESS.PAK")));
    // The values run through 0 to 255 three times, so even a partial overwrite with 0x55 changes
    // some bytes.
    for (int i = 0; i < 768; ++i)
        currentPalette[i] = uint8_t(i);
    const std::string log = captureLog([&] { loadGamePalette(); });
    EXPECT_THAT(log, testing::HasSubstr("does not fit"));
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(currentPalette[i], uint8_t(i));
    ASSERT_NE(cameraPictureBuffer, nullptr);
    // The buffer exists after the call, but the rejected entry was not unpacked into it.
    EXPECT_NE(cameraPictureBuffer[0], 0x55);
}

} // namespace
