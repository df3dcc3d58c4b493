/*
 * Checks the pictures built into the program: findEmbeddedFile turns a file name into a pointer
 * and a size, and stb_image then decodes those bytes from memory. The lookup must ignore letter
 * case and a leading folder with either slash, yet match the whole file name. A failed lookup must
 * leave the caller's outputs as they were.
 */
#include "data/data.h"

#include <gtest/gtest.h>
#include <stb_image.h>

TEST(EmbeddedFiles, FindsTheControllerPictureByNameInAnyCaseAndFolder) {
    for (const char* name :
         {"ControllerHint.png", "controllerhint.PNG", "some/folder/ControllerHint.png", "C:\\data\\CONTROLLERHINT.PNG"}) {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        ASSERT_TRUE(findEmbeddedFile(name, &bytes, &size)) << name;
        EXPECT_NE(bytes, nullptr);
        EXPECT_GT(size, 1000u);
    }
}

TEST(EmbeddedFiles, OtherNamesFindNothingAndLeaveTheOutputs) {
    for (const char* name : {"ControllerHint", "ControllerHint.png.bak", "", "folder/", "ControllerHint.pn"}) {
        // Both outputs start with marked values, the name's own address and 7, so a failed lookup
        // that wrote either one would show.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(name);
        size_t size = 7;
        EXPECT_FALSE(findEmbeddedFile(name, &bytes, &size)) << name;
        EXPECT_EQ(bytes, reinterpret_cast<const uint8_t*>(name));
        EXPECT_EQ(size, 7u);
    }
    EXPECT_FALSE(findEmbeddedFile(nullptr));
}

TEST(EmbeddedFiles, ControllerPicturesDecodeAsRgbaAtTheirSizes) {
    struct Case {
        const char* name;
        int width, height;
    };
    for (const Case& c : {Case{"ControllerHint.png", 421, 144}, Case{"ControllerDrawing.png", 1400, 862}}) {
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        ASSERT_TRUE(findEmbeddedFile(c.name, &bytes, &size)) << c.name;
        int width = 0, height = 0, channels = 0;
        // The last argument asks for four bytes per pixel, but channels still receives the count
        // stored in the file. The check for 4 below therefore proves that the picture itself has
        // alpha.
        stbi_uc* pixels = stbi_load_from_memory(bytes, int(size), &width, &height, &channels, 4);
        ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        EXPECT_EQ(channels, 4) << c.name;
        stbi_image_free(pixels);
    }
}
