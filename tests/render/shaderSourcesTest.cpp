// Every shader of the renderer passes the reference GLSL compiler.
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ShaderSources, EveryShaderCompilesWithTheReferenceCompiler) {
    if (!haveTool("glslangValidator"))
        GTEST_SKIP() << "glslangValidator is not installed";
    const std::filesystem::path folder = std::filesystem::path(sourceDir()) / "ZembraSource/KorvLib/render/shaders";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const bool vertex = name.find("_vs") != std::string::npos;
        const std::string command =
            "glslangValidator -S " + std::string(vertex ? "vert " : "frag ") + entry.path().string() + " >/dev/null";
        EXPECT_EQ(runCommand(command), 0) << name;
        ++count;
    }
    EXPECT_EQ(count, 23);
}
