// Executes one frame record through a back end, in the order the views ask for.
#include "gpu/executor.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace gpu::detail {

namespace {

// Atomic, so that the setters at the end can flip these while a frame is running. They guard no
// other data, which is why the loads are relaxed; the trace lines have their own mutex.
std::atomic<bool> traceOn{false};
std::atomic<bool> traceDetailsOn{false};
std::atomic<bool> viewTimingOn{false};
std::mutex traceMutex;
std::vector<std::string> traceLines;

// Joins the two parts of a timespec into milliseconds: 2 s and 500000000 ns give 2000 + 500 =
// 2500. The start point means nothing by itself, so callers subtract two readings of the same
// clock.
double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

const char* commandName(CommandKind kind) {
    switch (kind) {
    case CommandKind::CreateTexture: return "create texture";
    case CommandKind::UpdateTexture: return "update texture";
    case CommandKind::DestroyTexture: return "destroy texture";
    case CommandKind::CreateFrameBuffer: return "create frame buffer";
    case CommandKind::DestroyFrameBuffer: return "destroy frame buffer";
    case CommandKind::CreateShader: return "create shader";
    case CommandKind::DestroyShader: return "destroy shader";
    case CommandKind::CreateProgram: return "create program";
    case CommandKind::DestroyProgram: return "destroy program";
    case CommandKind::CreateUniform: return "create uniform";
    case CommandKind::DestroyUniform: return "destroy uniform";
    case CommandKind::CreateVertexBuffer: return "create vertex buffer";
    case CommandKind::DestroyVertexBuffer: return "destroy vertex buffer";
    case CommandKind::ReadTexture: return "read texture";
    case CommandKind::StartTextureRead: return "start texture read";
    }
    return "?";
}

// Counting sort of item indices by view, keeping recording order inside each view.
template <class Item>
void sortByView(const std::vector<Item>& items, std::vector<uint32_t>& order, uint32_t (&start)[ViewCount + 1]) {
    uint32_t counts[ViewCount] = {};
    for (const Item& item : items)
        ++counts[item.view];
    start[0] = 0;
    for (int view = 0; view < ViewCount; ++view)
        start[view + 1] = start[view] + counts[view];
    // A moving copy of the starts: the loop below advances it at each placement, while the starts
    // themselves must stay as the ranges that run() walks.
    uint32_t next[ViewCount];
    for (int view = 0; view < ViewCount; ++view)
        next[view] = start[view];
    order.resize(items.size());
    for (uint32_t i = 0; i < items.size(); ++i)
        order[next[items[i].view]++] = i;
}

// The order of the names follows the numeric test field, the same order in which the OpenGL back
// end's compareFunctions is indexed; a change to one needs the same change to the other. Field
// values past the table give "?".
const char* stencilTestName(uint32_t word) {
    static const char* const names[] = {"none", "less", "lequal", "equal", "gequal", "greater", "notequal", "never", "always"};
    const uint32_t test = (word & StencilTestMask) >> StencilTestShift;
    return test < sizeof(names) / sizeof(names[0]) ? names[test] : "?";
}

// Takes a field already shifted down and masked by the caller. The order matches the first eight
// entries of stencilOperations in the OpenGL back end.
const char* stencilOpName(uint32_t op) {
    static const char* const names[] = {"zero", "keep", "replace", "incr", "incrsat", "decr", "decrsat", "invert"};
    return op < sizeof(names) / sizeof(names[0]) ? names[op] : "?";
}

} // namespace

bool tracing() { return traceOn.load(std::memory_order_relaxed); }

// Formats before taking the lock, so the mutex is held just for the append. A line longer than 159
// characters is cut, as vsnprintf keeps the last byte for the terminating zero.
void trace(const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(traceMutex);
    traceLines.emplace_back(line);
}

// Resets everything carried from frame to frame before the new back end sees it. The back end
// receives a pointer to the uniforms table, so this Executor must outlive it and must not move
// while it runs.
bool Executor::start(const Init& settings, Caps* caps) {
    for (RenderUniform& uniform : uniforms.entries)
        uniform = RenderUniform{};
    uniforms.version = 0;
    backend = settings.type == RendererType::Noop ? makeNullBackend() : makeGlBackend();
    if (!backend->start(settings, caps, &uniforms)) {
        // Dropping the back end makes running() false, and a later run() then merely releases the
        // memory its commands hold.
        backend.reset();
        return false;
    }
    originBottomLeft = caps->originBottomLeft;
    windowChanges = {};
    keptTargets.forgetAll();
    std::lock_guard<std::mutex> lock(statsMutex);
    lastStats = Stats{};
    return true;
}

// May be called when nothing was started. The back end is stopped before it is destroyed, and the
// uniform table is emptied last because the back end holds a pointer to it.
void Executor::stop() {
    if (backend)
        backend->stop();
    backend.reset();
    for (RenderUniform& uniform : uniforms.entries)
        uniform = RenderUniform{};
}

// Keeps the uniform table in step with the commands: an entry is filled before the back end hears
// of its creation and emptied after it hears of its destruction. Each change raises the version,
// which tells the back end to match names with handles again.
void Executor::runCommand(const Command& command) {
    if (tracing())
        trace("%s %u", commandName(command.kind), command.handle);
    if (command.kind == CommandKind::CreateUniform && command.handle < MaxUniforms) {
        RenderUniform& uniform = uniforms.entries[command.handle];
        uniform.alive = true;
        uniform.name = command.name;
        uniform.type = command.uniformType;
        uniform.num = command.num;
        // Zeroes stand in until the first set: an array of 3 Vec4 gets 3 x 4 = 12 words. Draws may
        // point straight into this storage, so its size has to cover the whole array.
        uniform.values.assign(size_t(command.num) * uniformWords(command.uniformType), 0);
        ++uniforms.version;
    }
    backend->runCommand(command);
    windowChanges.noteCommand(command);
    if (command.kind == CommandKind::DestroyUniform && command.handle < MaxUniforms) {
        uniforms.entries[command.handle] = RenderUniform{};
        ++uniforms.version;
    }
    // Last, because the back end reads the bytes during its runCommand. Commands without memory
    // pass null, which releaseMemory accepts.
    releaseMemory(command.memory);
}

// Walks the draws in recording order and notes, for each slot of each draw's program, the value that
// was current when the draw was submitted: later sets never reach an earlier draw, whatever the views
// do to the execution order.
void Executor::snapshotUniforms(const Frame& frame) {
    for (auto& pointer : latest)
        pointer = nullptr;
    slotValues.clear();
    slotOffset.resize(frame.draws.size());
    const std::vector<uint32_t>& stream = frame.uniformStream;
    size_t position = 0;
    for (size_t i = 0; i < frame.draws.size(); ++i) {
        const DrawItem& item = frame.draws[i];
        // Each draw holds the stream position at its submission, so this applies just the sets
        // recorded since the previous draw. The position carries on from draw to draw and the
        // stream is walked once.
        while (position < item.uniformEnd && position < stream.size()) {
            // A header word has the handle in its low 16 bits and the word count above: 0x00040007
            // is handle 7 with 4 words, and the next header lies 1 + 4 words further on.
            const uint32_t handle = stream[position] & 0xFFFF;
            const uint32_t words = stream[position] >> 16;
            if (handle < MaxUniforms)
                latest[handle] = &stream[position + 1];
            position += 1 + words;
        }
        // Written before the early exits below, so that a draw without a usable program still has
        // a valid offset with no slots behind it.
        slotOffset[i] = uint32_t(slotValues.size());
        if (item.program == InvalidHandle)
            continue;
        const std::vector<uint16_t>* slots = backend->programUniforms(item.program);
        if (!slots)
            continue;
        for (uint16_t handle : *slots) {
            const uint32_t* value = nullptr;
            if (handle < MaxUniforms && uniforms.entries[handle].alive) {
                value = latest[handle];
                // Not set so far in this frame: fall back to the value stored from earlier frames.
                if (!value && !uniforms.entries[handle].values.empty())
                    value = uniforms.entries[handle].values.data();
            }
            // Null is pushed too, since the back end pairs the values with the program's slots by
            // position.
            slotValues.push_back(value);
        }
    }
}

// The last value of each uniform set in this frame carries over to the next frames.
void Executor::storeUniforms(const Frame& frame) {
    const std::vector<uint32_t>& stream = frame.uniformStream;
    for (size_t position = 0; position < stream.size();) {
        const uint32_t handle = stream[position] & 0xFFFF;
        const uint32_t words = stream[position] >> 16;
        if (handle < MaxUniforms && uniforms.entries[handle].alive && position + 1 + words <= stream.size()) {
            std::vector<uint32_t>& values = uniforms.entries[handle].values;
            // Copies no more than the uniform holds and no more than was sent: setting 1 Vec4 of
            // an array of 3 replaces 4 words and leaves the other 8 as they were.
            const size_t count = std::min<size_t>(values.size(), words);
            std::copy(stream.begin() + long(position + 1), stream.begin() + long(position + 1 + count), values.begin());
        }
        position += 1 + words;
    }
}

// Creations run first, so that the uniform snapshot and the views find their resources; the views
// follow by number, then the post commands. Values are stored for the next frame after the draws,
// since the draws may point into that storage. The statistics are gathered locally and published
// under the lock at the end, so another thread sees whole frames.
void Executor::run(const Frame& frame) {
    if (!backend) { // nothing to execute with: only let go of the data
        for (const Command& command : frame.pre)
            releaseMemory(command.memory);
        for (const Command& command : frame.post)
            releaseMemory(command.memory);
        return;
    }
    Stats stats;
    stats.frameNumber = frame.number;
    stats.numSkippedDraws = frame.droppedDraws;
    const bool traceFrame = tracing();
    if (traceFrame)
        trace("frame %u", frame.number);

    // Read once, so that switching it in mid-frame cannot separate a start from its matching end.
    const bool timing = viewTimingOn.load(std::memory_order_relaxed);
    std::vector<ViewTime> times;
    // The frame's start and end are timed as views of their own, after the last view's number.
    double wallStart = 0, cpuStart = 0;
    const auto startTime = [&] {
        backend->finish(); // the earlier work is not this part's
        wallStart = clockMs(CLOCK_MONOTONIC);
        cpuStart = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    };
    const auto noteTime = [&](int view, const char* name) {
        backend->finish();
        times.push_back({uint16_t(view), name, clockMs(CLOCK_MONOTONIC) - wallStart, clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart});
    };
    if (timing)
        startTime();
    backend->beginFrame(frame);
    for (const Command& command : frame.pre)
        runCommand(command);
    if (timing)
        noteTime(ViewCount, "Frame start");

    // After the creations, because it asks the back end for each program's slots and looks the
    // uniforms up in the table.
    snapshotUniforms(frame);
    sortByView(frame.draws, drawOrder, viewDrawStart);
    sortByView(frame.blits, blitOrder, viewBlitStart);
    // One copy out of the window a frame (the snapshot of the picture) copies only what changed.
    const bool oneWindowCopy =
        std::count_if(frame.blits.begin(), frame.blits.end(), [](const BlitItem& b) { return b.src == InvalidHandle; }) == 1;
    // With no copy out of the window, or with several, the record of changes is dropped and
    // runBlit copies whole rectangles.
    if (!oneWindowCopy)
        windowChanges.forget();

    for (int view = 0; view < ViewCount; ++view) {
        if (timing && (viewBlitStart[view] < viewBlitStart[view + 1] || viewDrawStart[view] < viewDrawStart[view + 1] ||
                       frame.touched[view]))
            startTime();
        keptTargets.viewStarts(frame, ViewId(view), windowChanges);
        for (uint32_t b = viewBlitStart[view]; b < viewBlitStart[view + 1]; ++b) {
            const BlitItem& blit = frame.blits[blitOrder[b]];
            if (traceFrame)
                trace("blit view %d texture %u to texture %u", view, blit.src, blit.dst);
            if (runBlit(frame, blit, oneWindowCopy))
                ++stats.numBlits;
        }
        const uint32_t first = viewDrawStart[view], last = viewDrawStart[view + 1];
        // A replaying view draws its source's draws after its own, and runs when its source does.
        const uint16_t source = frame.views[view].replayOf;
        const bool replays = source < ViewCount;
        const uint32_t replayFirst = replays ? viewDrawStart[source] : 0, replayLast = replays ? viewDrawStart[source + 1] : 0;
        // A touched view without draws still runs, because its clear may be wanted. Blits have
        // been done by this point, so a view holding nothing else ends here.
        if (first == last && replayFirst == replayLast && !frame.touched[view] && !(replays && frame.touched[source]))
            continue;
        // A target kept from the last frame is redrawn only where it changed.
        const WindowChanges::DrawLists lists{drawOrder, viewDrawStart, slotValues, slotOffset};
        PixelBox cut;
        const bool kept = keptTargets.cutFor(frame, ViewId(view), lists, *backend, uniforms, windowChanges, &cut);
        windowChanges.noteViewRan(frame, ViewId(view));
        // The window's draws in a frame that presents nothing are rehearsed, its clear is left out.
        const bool rehearsal = !frame.present && frame.views[view].frameBuffer == InvalidHandle;
        if (traceFrame)
            trace("view %d%s%s%s", view, frame.views[view].name[0] ? " " : "", frame.views[view].name,
                  frame.views[view].clearFlags && !rehearsal ? " clear" : "");
        if (traceFrame && kept)
            trace("  only %d x %d at %d, %d redrawn", cut.width, cut.height, cut.x, cut.y);
        // The view is kept and nothing in it changed: neither the clear nor the draws are sent,
        // yet the view still counts in numViews.
        const bool nothing = kept && (cut.width <= 0 || cut.height <= 0);
        const bool usable = !nothing && backend->beginView(frame, ViewId(view), kept ? &cut : nullptr);
        if (!usable && !nothing)
            keptTargets.noteSkipped();
        ++stats.numViews;
        const uint32_t own = last - first;
        // Counts through the view's own draws and then the replayed ones. With 3 own draws, k = 3
        // is the first draw of the source view. keptTargets is asked with this same k, not with
        // the draw's index in the frame.
        for (uint32_t k = 0; k < own + (replayLast - replayFirst) && !nothing; ++k) {
            const uint32_t index = drawOrder[k < own ? first + k : replayFirst + (k - own)];
            const DrawItem& item = frame.draws[index];
            if (!keptTargets.drawMeetsCut(k))
                continue; // it would draw the pixels it drew last frame
            // The tests run from left to right, so the back end sees neither draws of an unusable
            // target nor draws without a program or vertices. Those end up as skipped draws.
            const bool drawn = usable && item.program != InvalidHandle && item.vertexSource != VertexSource::None &&
                               backend->draw(frame, item, slotValues.data() + slotOffset[index]);
            if (traceFrame)
                trace("%s view %d program %u vertices %u", !drawn ? "skip" : rehearsal ? "rehearse" : "draw", view,
                      item.program, item.indexed ? item.numIndices : item.numVertices);
            if (traceFrame && traceDetailsOn.load(std::memory_order_relaxed))
                traceDrawDetails(frame, index);
            if (drawn && rehearsal) {
                ++stats.numRehearsedDraws;
            } else if (drawn) {
                ++stats.numDraws;
            } else {
                ++stats.numSkippedDraws;
                if (keptTargets.drawWrites(k))
                    keptTargets.noteSkipped();
            }
        }
        keptTargets.viewRan(frame, ViewId(view), windowChanges);
        if (timing)
            noteTime(view, frame.views[view].name);
    }

    if (timing)
        startTime();
    for (const Command& command : frame.post)
        runCommand(command);
    // After the draws, whose value pointers may lead into the storage written here, and after the
    // post commands, so that uniforms destroyed in this frame are passed over.
    storeUniforms(frame);
    backend->endFrame(frame);
    if (timing)
        noteTime(ViewCount + 1, "Frame end");
    stats.glErrors = backend->errorCount();
    std::lock_guard<std::mutex> lock(statsMutex);
    lastStats = stats;
    if (timing)
        lastViewTimes = std::move(times);
}

// Swaps the list out under the lock, so a second call before another timed frame gives an empty
// one.
std::vector<ViewTime> Executor::takeViewTimes() {
    std::lock_guard<std::mutex> lock(statsMutex);
    std::vector<ViewTime> times;
    times.swap(lastViewTimes);
    return times;
}

// Copies between textures, and window copies in frames with more than one of them, go through
// whole. A sole window copy is narrowed to the part that changed. True also covers the case where
// nothing had to be copied, and run() counts that as a blit.
bool Executor::runBlit(const Frame& frame, const BlitItem& blit, bool oneWindowCopy) {
    if (blit.src != InvalidHandle || !oneWindowCopy) {
        windowChanges.noteTextureWritten(blit.dst);
        return backend->blit(blit);
    }
    BlitItem part = blit;
    const WindowChanges::DrawLists lists{drawOrder, viewDrawStart, slotValues, slotOffset};
    bool done;
    if (!windowChanges.changedPart(frame, blit, lists, *backend, uniforms, originBottomLeft, &part))
        done = backend->blit(blit);
    else if (part.width == 0 || part.height == 0)
        done = true; // the texture holds this picture already
    else
        done = backend->blit(part);
    if (tracing() && (part.width != blit.width || part.height != blit.height))
        trace("  only %u x %u at %u, %u copied", part.width, part.height, part.srcX, part.srcY);
    windowChanges.noteTextureWritten(blit.dst);
    windowChanges.noteCopied(blit, done);
    return done;
}

// The state a draw was submitted with and the uniforms set since the draw recorded before it.
void Executor::traceDrawDetails(const Frame& frame, uint32_t index) {
    const DrawItem& item = frame.draws[index];
    if (item.stencilFront != StencilNone)
        trace("  stencil %s ref %u pass %s", stencilTestName(item.stencilFront), item.stencilFront & 0xFF,
              stencilOpName(item.stencilFront >> StencilPassShift & 0xF));
    if (item.scissorWidth != 0)
        trace("  scissor %u %u %u %u", item.scissorX, item.scissorY, item.scissorWidth, item.scissorHeight);
    const std::vector<uint32_t>& stream = frame.uniformStream;
    // The sets belonging to this draw begin where the previous recorded draw ended, or at 0 for
    // the first draw, whatever order the views run in.
    size_t position = index > 0 ? frame.draws[index - 1].uniformEnd : 0;
    while (position < item.uniformEnd && position < stream.size()) {
        const uint32_t handle = stream[position] & 0xFFFF;
        const uint32_t words = stream[position] >> 16;
        if (handle < MaxUniforms && uniforms.entries[handle].alive && uniforms.entries[handle].type == UniformType::Vec4 &&
            words >= 4 && position + 4 < stream.size()) {
            float value[4];
            // The stream holds raw 32-bit words, so the float bits are copied out instead of being
            // converted as numbers.
            std::memcpy(value, &stream[position + 1], sizeof value);
            trace("  uniform %s %g %g %g %g", uniforms.entries[handle].name.c_str(), double(value[0]), double(value[1]),
                  double(value[2]), double(value[3]));
        }
        position += 1 + words;
    }
}

Stats Executor::stats() {
    std::lock_guard<std::mutex> lock(statsMutex);
    return lastStats;
}

} // namespace gpu::detail

namespace gpu {

void setTrace(bool on) { detail::traceOn.store(on); }
void setViewTiming(bool on) { detail::viewTimingOn.store(on); }
void setTraceDetails(bool on) { detail::traceDetailsOn.store(on); }

// Swapping leaves the shared list empty and keeps the lock short: the strings change hands without
// being copied.
std::vector<std::string> takeTrace() {
    std::lock_guard<std::mutex> lock(detail::traceMutex);
    std::vector<std::string> lines;
    lines.swap(detail::traceLines);
    return lines;
}

} // namespace gpu
