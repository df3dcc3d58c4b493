// The run-length frames of the picture sequences and of the first game's ending: records of an
// operation byte, a length and a value, applied over the previous picture.
#include "frontend/frontend.h"

#include "data/entryReader.h"

#include <cstring>

namespace {

constexpr size_t pictureBytes = 64000;

} // namespace

SequenceFrameResult decodeSequenceFrame(const uint8_t* data, size_t size, uint8_t* target) {
    EntryReader reader(data, size);
    size_t position = 0;
    for (;;) {
        const uint8_t operation = reader.u8();
        if (reader.failed)
            return SequenceFrameResult::PastEntry;
        if (operation == 0)
            return SequenceFrameResult::Complete;
        size_t length = operation;
        if (operation == 3)
            length = reader.u8();
        else if (operation > 3)
            length = reader.u16();
        const uint8_t value = reader.u8();
        if (reader.failed)
            return SequenceFrameResult::PastEntry;
        // A run past the picture's end is cut there: the frame holds what fits.
        const bool cut = length > pictureBytes - position;
        if (cut)
            length = pictureBytes - position;
        // Value 0 leaves the earlier picture visible under the run.
        if (value != 0)
            std::memset(target + position, value, length);
        position += length;
        if (cut)
            return SequenceFrameResult::PastPicture;
    }
}

SequenceFrameResult applySequenceEntry(const uint8_t* entry, size_t size, uint8_t* picture) {
    EntryReader reader(entry, size);
    const uint32_t head = reader.u32();
    if (reader.failed)
        return SequenceFrameResult::PastEntry;
    if (head >= pictureBytes) {
        // A whole picture cut short gives the pixels it holds.
        std::memcpy(picture, entry, size < pictureBytes ? size : pictureBytes);
        return size < pictureBytes ? SequenceFrameResult::PastEntry : SequenceFrameResult::Complete;
    }
    return decodeSequenceFrame(entry + 4, size - 4, picture);
}

const char* describeSequenceFrameResult(SequenceFrameResult result) {
    switch (result) {
    case SequenceFrameResult::Complete: return "complete";
    case SequenceFrameResult::PastEntry: return "its data ends before the frame does";
    case SequenceFrameResult::PastPicture: return "a run goes past the picture's 64000 pixels";
    }
    return "unknown";
}
