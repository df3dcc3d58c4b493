// Every shader of the renderer passes the reference GLSL compiler.
#include "support/missingTools.h"
#include "support/scratchFolder.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ShaderSources, EveryShaderCompilesWithTheReferenceCompiler) {
    if (!haveTool("glslangValidator"))
        SKIP_WITHOUT_TOOL() << "glslangValidator is not installed";
    const std::filesystem::path folder = std::filesystem::path(sourceDir()) / "ZembraSource/KorvLib/render/shaders";
    std::string vertexFiles, fragmentFiles;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        (name.find("_vs") != std::string::npos ? vertexFiles : fragmentFiles) += " " + shellQuoted(entry.path().string());
        ++count;
    }
    EXPECT_EQ(count, 30);
    // One run per stage; the compiler fails when any file of the run does not compile.
    EXPECT_EQ(runCommand("glslangValidator -S vert" + vertexFiles + " >/dev/null"), 0)
        << commandOutput("glslangValidator -S vert" + vertexFiles);
    EXPECT_EQ(runCommand("glslangValidator -S frag" + fragmentFiles + " >/dev/null"), 0)
        << commandOutput("glslangValidator -S frag" + fragmentFiles);
}
