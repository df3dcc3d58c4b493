// The custom pictures' textures in the rendering library.
#include "options/customPictures.h"

#include "gpu/gpu.h"

#include <chrono>

namespace {

// Fills the table through which the custom pictures reach the GPU library, so that their code
// handles bare 16-bit texture numbers instead of library types. A texture is created first and
// filled afterwards by an upload, except for a decoded picture, whose pixels go in at creation.
// Uploads copy their input, while a decoded picture is only referred to and kept alive by a
// counted reference.
uint16_t createIndexTexture() {
    return gpu::createTexture2D(320, 200, false, gpu::TextureFormat::R8U, gpu::SamplerPoint).idx;
}

void uploadIndices(uint16_t texture, const uint8_t* indices) {
    gpu::updateTexture2D(gpu::TextureHandle{texture}, 0, 0, 320, 200, gpu::copy(indices, 64000));
}

// Each texture's data holds its own reference to the picture, dropped once the pixels are taken.
void dropPictureReference(void*, void* userData) { delete static_cast<std::shared_ptr<DecodedPicture>*>(userData); }

uint16_t createPictureTexture(const std::shared_ptr<DecodedPicture>& picture) {
    if (!picture->pixels)
        return noTexture;
    const uint32_t bytes = uint32_t(picture->partWidth) * uint32_t(picture->partHeight) * uint32_t(picture->channels);
    // makeRef stores only the pointer, so a heap-allocated shared_ptr travels along as user data
    // and the callback deletes it; without it the pixels could be freed before the library reads
    // them.
    const gpu::Memory* data =
        gpu::makeRef(picture->pixels, bytes, dropPictureReference, new std::shared_ptr<DecodedPicture>(picture));
    const gpu::TextureFormat format = picture->channels == 1 ? gpu::TextureFormat::R8 : gpu::TextureFormat::RGBA8;
    return gpu::createTexture2D(uint16_t(picture->partWidth), uint16_t(picture->partHeight), false, format, gpu::SamplerClamp, data)
        .idx;
}

uint16_t createRgbaTexture(int width, int height) {
    return gpu::createTexture2D(uint16_t(width), uint16_t(height), false, gpu::TextureFormat::RGBA8, gpu::SamplerClamp).idx;
}

void uploadRgba(uint16_t texture, int width, int height, const uint8_t* rgba) {
    gpu::updateTexture2D(gpu::TextureHandle{texture}, 0, 0, uint16_t(width), uint16_t(height),
                         gpu::copy(rgba, uint32_t(width) * uint32_t(height) * 4));
}

void destroyTexture(uint16_t texture) { gpu::destroy(gpu::TextureHandle{texture}); }

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// The order must match the members of CustomTextureLayer, because the initialiser is positional.
CustomTextureLayer customTextureLayer = {createIndexTexture, uploadIndices,
                                         createPictureTexture, createRgbaTexture, uploadRgba, destroyTexture};
double (*customPictureClock)() = steadySeconds;
