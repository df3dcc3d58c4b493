// Save previews: the snapshot scaled by box averages and written as a PNG file.
#include "frontend/savePreview.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Turns the game's last snapshot into a small PNG beside the slot's save. writeSavePreview drives
// it: it fetches the snapshot, has scaleSnapshotForSave pick a size and boxAverage fill it, then
// hands the RGB bytes to writePng. An empty picture stands for a snapshot that could not be
// scaled; that or a failed write leads to the slot's old preview being removed.
constexpr int kPreviewWidth = 320;

} // namespace

PreviewPicture boxAverage(const uint8_t* rgba, int w, int h, int width, int height) {
    PreviewPicture out;
    if (!rgba || w <= 0 || h <= 0 || width <= 0 || height <= 0)
        return out;
    const int64_t W = width, H = height;
    out.width = width;
    out.height = height;
    out.rgb.assign(size_t(W * H * 3), 0);
    for (int64_t y = 0; y < H; ++y) {
        // Each box ends where the next begins, so no source row or column is skipped or counted
        // twice: 5 columns into 2 give 0..1 and 2..4.
        const int64_t row0 = int64_t(h) * y / H, row1 = int64_t(h) * (y + 1) / H;
        for (int64_t x = 0; x < W; ++x) {
            const int64_t col0 = int64_t(w) * x / W, col1 = int64_t(w) * (x + 1) / W;
            uint64_t sum[3] = {0, 0, 0};
            for (int64_t r = row0; r < row1; ++r)
                for (int64_t c = col0; c < col1; ++c)
                    for (int k = 0; k < 3; ++k)
                        sum[k] += rgba[size_t((r * w + c) * 4 + k)];
            const uint64_t count = uint64_t((row1 - row0) * (col1 - col0));
            // When enlarging, a box can be empty (1 column into 2 leaves the first without any);
            // the count test then avoids a division by zero and the pixel stays black.
            for (int k = 0; k < 3 && count; ++k)
                out.rgb[size_t((y * W + x) * 3 + k)] = uint8_t(sum[k] / count);
        }
    }
    return out;
}

PreviewPicture scaleSnapshotForSave(const uint8_t* rgba, int w, int h) {
    if (!rgba || w <= 0 || h <= 0)
        return {};
    const int64_t W = std::min(w, kPreviewWidth);
    // A 640 x 400 snapshot becomes 320 x 200 and one narrower than 320 keeps its size; the minimum
    // of 1 keeps a very flat picture from losing its only row.
    const int64_t H = std::max<int64_t>(int64_t(h) * W / w, 1);
    return boxAverage(rgba, w, h, int(W), int(H));
}

bool writePng(const std::string& path, const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> file;
    if (!encodePng(rgb, width, height, 3, 9, file)) {
        std::printf("[MAIN] Preview %s could not be compressed\n", escapeControlCharacters(path).c_str());
        return false;
    }
    std::string error;
    const WriteOutcome written = replaceFileContents(path, std::string(file.begin(), file.end()), &error);
    if (written != WriteOutcome::Written)
        std::printf("[MAIN] Preview %s %s (%s)\n", escapeControlCharacters(path).c_str(),
                    describeUnsyncedOrFailedWrite(written),
                    escapeControlCharacters(error).c_str());
    // One in place stays beside its save, synced or not.
    return written != WriteOutcome::NotWritten;
}

void writeSavePreview(int slot) {
    const std::string path = makeSaveFileName(slot, ".png");
    const PreviewPicture preview = scaleSnapshotForSave(getSnapshotPixels(), getSnapshotWidth(), getSnapshotHeight());
    if (!preview.rgb.empty() && writePng(path, preview.rgb.data(), preview.width, preview.height))
        return;
    // No preview of an earlier save may stay beside the new one.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}
