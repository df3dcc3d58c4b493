// Every shader the tests embed compiles with the reference GLSL compiler.
#include "gpuTestShadersEmbedded.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <string>

// Writes each table row to a scratch file under its own name and hands it to glslangValidator;
// exit status 0 is a pass. Without the tool the test is skipped.
TEST(GpuShaders, EveryEmbeddedShaderPassesTheReferenceCompiler) {
    if (!haveTool("glslangValidator"))
        SKIP_WITHOUT_TOOL() << "glslangValidator (glslang-tools) is not installed";
    ScratchFolder folder;
    // An empty table would let the loop below pass without compiling anything.
    ASSERT_GT(gpuTestShaders::embeddedFileCount, 0u);
    for (size_t i = 0; i < gpuTestShaders::embeddedFileCount; ++i) {
        const auto& row = gpuTestShaders::embeddedFiles[i];
        const std::string name = row.name;
        // The name decides the stage given to -S: one holding "_vs." is compiled as vert, one
        // holding "_fs." as frag, and one with neither ends the test.
        const bool vertex = name.find("_vs.") != std::string::npos;
        ASSERT_TRUE(vertex || name.find("_fs.") != std::string::npos) << name;
        folder.write(name, std::string(reinterpret_cast<const char*>(row.bytes), row.size));
        const std::string command =
            std::string("glslangValidator -S ") + (vertex ? "vert " : "frag ") + shellQuoted(folder.file(name)) + " > /dev/null";
        // The streamed part is evaluated only on failure, so the compiler runs a second time just
        // to show its messages.
        EXPECT_EQ(runCommand(command), 0) << name << ":\n"
                                          << commandOutput("glslangValidator -S " + std::string(vertex ? "vert " : "frag ") +
                                                           shellQuoted(folder.file(name)));
    }
}
