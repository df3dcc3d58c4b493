// Texture reads that nobody waits for: the API thread starts them and takes what arrived; the
// render thread hands in the texels once the GPU's fence has passed.
#include "gpu/apiState.h"

#include <map>
#include <mutex>

namespace gpu::detail {
namespace {

struct TextureRead {
    bool arrived = false;
    std::vector<uint8_t> texels;
};

std::mutex readsMutex;
std::map<uint32_t, TextureRead> reads; // open reads by number
uint32_t lastReadNumber = 0;

} // namespace

void openTextureRead(uint32_t read) {
    std::lock_guard<std::mutex> hold(readsMutex);
    reads[read] = TextureRead{};
}

void noteTextureReadArrived(uint32_t read, std::vector<uint8_t>&& texels) {
    std::lock_guard<std::mutex> hold(readsMutex);
    auto found = reads.find(read);
    if (found == reads.end())
        return; // cancelled meanwhile
    found->second.arrived = true;
    found->second.texels = std::move(texels);
}

void forgetTextureReads() {
    std::lock_guard<std::mutex> hold(readsMutex);
    reads.clear();
}

} // namespace gpu::detail

namespace gpu {

using namespace detail;

uint32_t startTextureRead(TextureHandle texture) {
    ApiState& s = api();
    if (!s.initialized || !s.recording || s.caps.rendererType == RendererType::Noop || !s.textures.isAlive(texture.idx))
        return 0;
    uint32_t read;
    {
        std::lock_guard<std::mutex> hold(readsMutex);
        read = ++lastReadNumber;
        if (read == 0) // wrapped: 0 means none
            read = ++lastReadNumber;
    }
    openTextureRead(read);
    Command command{CommandKind::StartTextureRead};
    command.handle = texture.idx;
    command.readNumber = read;
    s.recording->post.push_back(std::move(command));
    return read;
}

bool takeTextureRead(uint32_t read, std::vector<uint8_t>& out) {
    std::lock_guard<std::mutex> hold(readsMutex);
    auto found = reads.find(read);
    if (found == reads.end() || !found->second.arrived)
        return false;
    out = std::move(found->second.texels);
    reads.erase(found);
    return true;
}

void cancelTextureRead(uint32_t read) {
    std::lock_guard<std::mutex> hold(readsMutex);
    reads.erase(read);
}

} // namespace gpu
