// The rendering library against plain GL: 10 000 small draws a frame, each with its own colour.
// The library records them and executes the frame on the same thread; the plain version issues the
// same uniform sets and draw calls straight to GL. Both upload their vertices once per frame, present
// and wait for the GPU. The ratio of the two frame times is printed at the end.
#include "benchKit.h"
#include "gpu/gpu.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int DrawsPerFrame = 10000;
constexpr int WindowSize = 64;
constexpr int WarmUpFrames = 3;

const char vertexSource[] = R"(#version 330 core
in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); }
)";
const char fragmentSource[] = R"(#version 330 core
uniform vec4 u_tint;
layout(location = 0) out vec4 fragColour;
void main() { fragColour = u_tint; }
)";

struct Vertex {
    float x, y, z;
};

// A small triangle somewhere on a 100 x 100 grid over the window, and a colour, for draw i.
void triangleFor(int i, Vertex* out) {
    const float x = float(i % 100) / 50.0f - 1.0f, y = float((i / 100) % 100) / 50.0f - 1.0f;
    out[0] = {x, y, 0};
    out[1] = {x + 0.04f, y, 0};
    out[2] = {x, y + 0.04f, 0};
}
void colourFor(int i, float* out) {
    out[0] = float(i & 255) / 255.0f;
    out[1] = float((i >> 8) & 255) / 255.0f;
    out[2] = 0.5f;
    out[3] = 1.0f;
}

double elapsedNs(std::chrono::steady_clock::time_point start) {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

SDL_Window* window = nullptr;
double libraryFrameMs = 0, plainFrameMs = 0, medianRatio = 0;

SDL_Window* benchWindow() {
    if (!window) {
        SDL_Init(SDL_INIT_VIDEO);
        gpu::setWindowAttributes();
        window = SDL_CreateWindow("gpu bench", 0, 0, WindowSize, WindowSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    return window;
}

// Library side: everything that must live across frames.
struct LibraryScene {
    bool started = false;
    gpu::VertexLayout layout;
    gpu::ProgramHandle program;
    gpu::UniformHandle tint;

    bool start(SDL_Window* target) {
        gpu::Init settings;
        settings.window = target;
        settings.width = settings.height = WindowSize;
        if (!target || !gpu::init(settings))
            return false;
        started = true;
        layout.begin().add(gpu::Attrib::Position, 3, gpu::AttribType::Float).end();
        const gpu::ShaderHandle vs = gpu::createShader(gpu::ShaderStage::Vertex, gpu::copy(vertexSource, sizeof(vertexSource)));
        const gpu::ShaderHandle fs =
            gpu::createShader(gpu::ShaderStage::Fragment, gpu::copy(fragmentSource, sizeof(fragmentSource)));
        program = gpu::createProgram(vs, fs, true);
        tint = gpu::createUniform("u_tint", gpu::UniformType::Vec4);
        gpu::setViewRect(0, 0, 0, WindowSize, WindowSize);
        gpu::setViewClear(0, gpu::ClearColor, 0x000000FF);
        gpu::frame();
        return true;
    }
    ~LibraryScene() {
        if (started)
            gpu::shutdown();
    }
    void frame() {
        for (int i = 0; i < DrawsPerFrame; ++i) {
            gpu::TransientVertexBuffer vertices;
            gpu::allocTransientVertexBuffer(&vertices, 3, layout);
            triangleFor(i, reinterpret_cast<Vertex*>(vertices.data));
            float colour[4];
            colourFor(i, colour);
            gpu::setVertexBuffer(&vertices);
            gpu::setUniform(tint, colour);
            gpu::setState(gpu::StateWriteRgb | gpu::StateWriteA);
            gpu::submit(0, program);
        }
        gpu::frame();
        glFinish(); // this thread renders: the library's context is current here
    }
};

GLuint compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Plain GL side, on a context of its own.
struct PlainScene {
    SDL_Window* target = nullptr;
    SDL_GLContext context = nullptr;
    GLuint program = 0, vs = 0, fs = 0, vertexArray = 0, buffer = 0;
    GLint tintLocation = -1;
    std::vector<Vertex> vertices;

    bool start(SDL_Window* window) {
        target = window;
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context)
            return false;
        SDL_GL_MakeCurrent(target, context);
        SDL_GL_SetSwapInterval(0);
        program = glCreateProgram();
        vs = compile(GL_VERTEX_SHADER, vertexSource);
        fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, 0, "a_position");
        glLinkProgram(program);
        tintLocation = glGetUniformLocation(program, "u_tint");
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &buffer);
        vertices.resize(size_t(DrawsPerFrame) * 3);
        return true;
    }
    ~PlainScene() {
        if (!context)
            return;
        SDL_GL_MakeCurrent(target, context);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        SDL_GL_MakeCurrent(target, nullptr);
        SDL_GL_DeleteContext(context);
    }
    void frame() {
        SDL_GL_MakeCurrent(target, context);
        for (int i = 0; i < DrawsPerFrame; ++i)
            triangleFor(i, &vertices[size_t(i) * 3]);
        glViewport(0, 0, WindowSize, WindowSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(0);
        glUseProgram(program);
        for (int i = 0; i < DrawsPerFrame; ++i) {
            float colour[4];
            colourFor(i, colour);
            glUniform4fv(tintLocation, 1, colour);
            glDrawArrays(GL_TRIANGLES, i * 3, 3);
        }
        SDL_GL_SwapWindow(target);
        glFinish();
    }
};

// The two take turns frame by frame, each going first every other round, so that the load of the
// machine and what the frame before leaves behind weigh on both alike; the ratio is the median of
// the per-round ratios.
void libraryAgainstPlainGl(benchmark::State& state) {
    LibraryScene library;
    PlainScene plain;
    if (!library.start(benchWindow()) || !plain.start(benchWindow())) {
        state.SkipWithError("no GL context");
        return;
    }
    for (int i = 0; i < WarmUpFrames; ++i) { // the driver compiles its variants first
        library.frame();
        plain.frame();
    }
    std::vector<double> ratios;
    double libraryNs = 0, plainNs = 0;
    bool libraryFirst = true;
    for (auto _ : state) {
        double libraryRound = 0, plainRound = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = std::chrono::steady_clock::now();
            if ((turn == 0) == libraryFirst) {
                library.frame();
                libraryRound = elapsedNs(start);
            } else {
                plain.frame();
                plainRound = elapsedNs(start);
            }
        }
        libraryFirst = !libraryFirst;
        libraryNs += libraryRound;
        plainNs += plainRound;
        ratios.push_back(libraryRound / plainRound);
    }
    std::sort(ratios.begin(), ratios.end());
    medianRatio = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    const double rounds = double(state.iterations());
    libraryFrameMs = libraryNs / rounds / 1e6;
    plainFrameMs = plainNs / rounds / 1e6;
    state.counters["library_ms"] = libraryFrameMs;
    state.counters["plainGL_ms"] = plainFrameMs;
    state.counters["ratio"] = medianRatio;
    state.counters["draws"] = double(gpu::getStats().numDraws);
}

} // namespace

BENCHMARK(libraryAgainstPlainGl)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        bench::reportComparison({"gpu library, 10 000 draws a frame", "-", "no GL context", "-", "<= 1.5 (library/GL)", "no"},
                                medianRatio, 1.5, bench::format("%.2f ms a frame", libraryFrameMs),
                                bench::format("%.2f ms (plain GL)", plainFrameMs));
    });
}
