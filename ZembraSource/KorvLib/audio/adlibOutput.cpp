// The AdLib output: renders the driver's chip and runs the driver's tick every 1500 bytes of
// sound, so that the music's tempo follows the amount of sound rendered.
#include "audio/adlibOutput.h"
#include "audio/audio.h"

#include <algorithm>
#include <cstring>

#include "audio/adlibDriver.h"
#include "audio/oplChip.h"

// 64-bit, so that hours of play never wrap.
uint64_t adlibRenderedBytes = 0;
uint64_t adlibNextTickBytes = adlibTickBytes;

void renderAdlib(int16_t* buffer, size_t byteCount) {
    if (!buffer || byteCount == 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(adlibMutex);
    if (!adlibRunning) {
        memset(buffer, 0, byteCount);
        return;
    }
    if (byteCount & 1) // half a sample cannot be rendered: it stays silent
        reinterpret_cast<uint8_t*>(buffer)[--byteCount] = 0;
    size_t pos = 0;
    while (pos < byteCount) {
        size_t n = (size_t)std::min<uint64_t>(byteCount - pos, adlibNextTickBytes - adlibRenderedBytes);
        if (n > 0) {
            oplRender(0, buffer + pos / 2, (int)(n / 2));
            adlibRenderedBytes += n;
            pos += n;
        }
        if (adlibRenderedBytes == adlibNextTickBytes) {
            adlibCall(0, nullptr);
            adlibNextTickBytes += adlibTickBytes;
        }
    }
}
