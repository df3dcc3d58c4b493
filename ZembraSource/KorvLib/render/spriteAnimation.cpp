/*
 * Turns a sprite resource into frames, parts and sequences, and paints frames into cell buffers
 * for the back end. A frame lists items, which name a part and a place, and a part holds the pixel
 * rows. Drawing clears a buffer, copies the frame's parts into it and hands it to drawSpriteLayer.
 * The buffers are shared by all animations, so each draw overwrites the last one. Parsed
 * animations are kept by an HqrCache, which converts and destroys them through the functions given
 * here.
 */
#include "render/spriteAnimation.h"
#include "render/render.h"

#include "data/data.h"
#include "render/renderBackend.h"

#include <cstdlib>
#include <cstring>

// A cell is 0 where nothing was painted, else 0x100 plus the colour byte, so that painted colour 0
// differs from an empty cell.
uint16_t spriteBuffer320[spriteCells320];
uint16_t spriteReferenceBuffer320[spriteCells320];
uint16_t spriteBuffer640[spriteCells640];

namespace {

// Length of a header section: the next non-zero offset after it minus its own. Reads are bounded by
// the resource's end in any case
// resource; 0 when no later section is given.
int64_t sectionLength(const uint32_t offsets[6], int slot) {
    for (int k = slot + 1; k < 6; ++k)
        if (offsets[k])
            return int64_t(offsets[k]) - int64_t(offsets[slot]);
    return 0;
}

void parseFrames(SpriteAnimation* out, EntryReader section) {
    // The data follows the offset table, so the first offset gives the table's length: 12 means
    // three frames.
    const uint32_t count = section.u32At(0) / 4;
    int64_t budget = int64_t(section.size) * 8 + 65536; // frames may share bytes: bound the work (see the parts)
    for (uint32_t f = 0; f < count && section.holds(size_t(f) * 4, 4); ++f) {
        SpriteFrame frame;
        size_t at = section.u32At(size_t(f) * 4);
        frame.header = section.u16At(at);
        const size_t start = at;
        at += 2;
        // The high byte is the item count, so 0x0301 means 3 items and a header below 256 an empty
        // frame.
        if (frame.header >= 256 && budget > 0) {
            const int items = frame.header >> 8;
            for (int i = 0; i < items && section.holds(at, 4); ++i) {
                SpriteItem item;
                item.kind = section.u8At(at);
                item.pointCount = section.u8At(at + 1);
                item.third = section.u8At(at + 2);
                item.fourth = section.u8At(at + 3);
                at += 4;
                for (int p = 0; p < item.pointCount && section.holds(at, 4); ++p, at += 4)
                    item.points.push_back({section.s16At(at), section.s16At(at + 2)});
                frame.items.push_back(std::move(item));
            }
        }
        // Once the budget is spent, later frames are still added but without items, so frame
        // numbers keep their meaning.
        budget -= int64_t(at - start);
        out->frames.push_back(std::move(frame));
    }
}

// Returns the bytes the part's rows took.
int64_t parsePart(SpritePart& part, EntryReader bytes, bool fifthGame) {
    size_t at = 0;
    part.first = bytes.u16At(0);
    // The fifth game has a 6-byte header with a 16-bit row count; the others have 4 bytes with an
    // 8-bit one.
    if (fifthGame) {
        part.second = bytes.u16At(2);
        part.rowCount = bytes.u16At(4);
        at = 6;
        if (part.rowCount > 200) {
            part.rowCount = 0;
            return 0;
        }
    } else {
        part.second = bytes.u8At(2);
        part.rowCount = bytes.u8At(3);
        at = 4;
    }
    // A header cut short gives an empty part rather than rows read from nowhere.
    if (!bytes.holds(0, at)) {
        part.rowCount = 0;
        return 0;
    }
    for (int r = 0; r < part.rowCount && bytes.holds(at, 1); ++r) {
        SpriteRow row;
        const int spans = bytes.u8At(at++);
        for (int s = 0; s < spans && bytes.holds(at, 3); ++s) {
            SpriteSpan span;
            span.skip = bytes.u8At(at);
            span.groups = bytes.u8At(at + 1);
            span.rest = bytes.u8At(at + 2);
            at += 3;
            // Pixels are counted in groups of four plus a rest: 2 groups and 3 give 11. A span
            // running past the part's end is cut there; `at` cannot exceed the size here, so the
            // unsigned subtraction does not wrap.
            size_t n = size_t(span.groups) * 4 + span.rest;
            if (n > bytes.size - at)
                n = bytes.size - at;
            span.pixels.assign(bytes.data + at, bytes.data + at + n);
            at += n;
            row.spans.push_back(std::move(span));
        }
        row.trailing = bytes.u8At(at);
        at += 1;
        // rowCount keeps the stated number even when the data ends early, and blitSpriteRows
        // places the top by it, so the rows that were read stay in their place.
        part.rows.push_back(std::move(row));
    }
    return int64_t(at);
}

void parseParts(SpriteAnimation* out, EntryReader section, int64_t length, bool fifthGame) {
    const uint32_t firstValue = section.u32At(0);
    if (firstValue < 2)
        return;
    // Table values lie 2 above the real offsets. A first value of 14 means the first part starts
    // at 12, right after a table of three entries.
    const uint32_t count = (firstValue - 2) / 4;
    // Parts may share bytes; a damaged table that points every part at the same long run would make
    // the work grow with the square of the size, so the bytes read over all parts are bounded.
    int64_t budget = int64_t(section.size) * 8 + 65536;
    for (uint32_t i = 0; i < count && section.holds(size_t(i) * 4, 4); ++i) {
        const int64_t value = section.u32At(size_t(i) * 4);
        const int64_t start = value - 2;
        // A part ends where the next begins, and the last at the section's end. With values 14, 54
        // and 74 and a length of 100, the parts start at 12, 52 and 72 and take 40, 20 and 28
        // bytes.
        const int64_t partLength = (i + 1 < count) ? int64_t(section.u32At(size_t(i + 1) * 4)) - value : length - value + 2;
        SpritePart part;
        if (start >= 0 && start <= int64_t(section.size)) {
            // the part's bytes, cut at the section's end
            if (partLength > 0 && budget > 0)
                budget -= parsePart(part, section.range(size_t(start), size_t(partLength)), fifthGame);
        }
        // Unreadable parts are added empty, because items refer to parts by their position in this
        // list.
        out->parts.push_back(std::move(part));
    }
}

void parseSequences(SpriteAnimation* out, EntryReader section) {
    const uint32_t count = section.u32At(0) / 4;
    int64_t budget = int64_t(section.size) * 8 + 65536; // sequences may share bytes: bound the work
    for (uint32_t q = 0; q < count && section.holds(size_t(q) * 4, 4); ++q) {
        SpriteSequence sequence;
        size_t at = section.u32At(size_t(q) * 4);
        sequence.first = section.u8At(at);
        const int n = budget > 0 ? section.u8At(at + 1) : 0;
        // Charged by the stated count, before the reading: 3 entries cost 26. When nothing is
        // left, the remaining sequences come out empty.
        budget -= 2 + int64_t(n) * 8;
        at += 2;
        for (int k = 0; k < n && section.holds(at, 8); ++k, at += 8) {
            SpriteFrameRef ref;
            ref.frame = section.s16At(at);
            ref.duration = section.u16At(at + 2);
            ref.extra[0] = section.s16At(at + 4);
            ref.extra[1] = section.s16At(at + 6);
            sequence.frames.push_back(ref);
        }
        out->sequences.push_back(std::move(sequence));
    }
}

void clearCells(uint16_t* buffer, int count) { std::memset(buffer, 0, size_t(count) * sizeof(uint16_t)); }

// Covers a null animation too, so callers need no test of their own.
bool validFrame(const SpriteAnimation* animation, int frame) {
    return animation && frame >= 0 && frame < int(animation->frames.size());
}

} // namespace

// Appends to `out`, so it should be empty at the start. Resources too short for the six offsets
// leave it unchanged, and it is returned in either case.
SpriteAnimation* parseSpriteAnimation(SpriteAnimation* out, const uint8_t* resource, int size) {
    if (!out || !resource || size < 24)
        return out;
    EntryReader whole(resource, size_t(size));
    uint32_t offsets[6];
    for (int k = 0; k < 6; ++k)
        offsets[k] = whole.u32At(size_t(k) * 4);
    const bool fifthGame = gameId == ORVANE;
    // Only the first three sections are read; the later offsets serve to find where the parts end.
    // A missing or out-of-range section is skipped without stopping the others.
    for (int k = 0; k < 3; ++k) {
        if (!offsets[k] || offsets[k] >= uint32_t(size))
            continue;
        const EntryReader section = whole.range(offsets[k], size_t(size) - offsets[k]);
        if (k == 0)
            parseFrames(out, section);
        else if (k == 1)
            parseParts(out, section, sectionLength(offsets, k), fifthGame);
        else
            parseSequences(out, section);
    }
    return out;
}

void blitSpriteRows(int part, int x, int y, uint16_t* buffer, const std::vector<SpritePart>& parts, int width, int height) {
    if (!buffer || part < 0 || part >= int(parts.size()))
        return;
    const SpritePart& sprite = parts[size_t(part)];
    if (sprite.rows.empty())
        return;
    const int64_t cells = int64_t(width) * height;
    // y is the line just below the sprite: with y 100 and 20 rows, the rows cover 80 to 99.
    const int top = y - int(sprite.rowCount);
    for (size_t r = 0; r < sprite.rows.size(); ++r) {
        const int row = top + int(r);
        if (row < 0 || row >= height)
            continue;
        int64_t position = int64_t(row) * width + x;
        for (const SpriteSpan& span : sprite.rows[r].spans) {
            position += span.skip;
            const int64_t n = int64_t(span.pixels.size());
            // A span that would leave the buffer is dropped whole, but the position still moves
            // on, so the spans after it keep their columns.
            if (position >= 0 && position + n <= cells)
                for (int64_t i = 0; i < n; ++i)
                    buffer[position + i] = uint16_t(span.pixels[size_t(i)] | 0x100);
            position += n;
        }
    }
}

void renderSpriteFrame320(int frame, int x, int y, const SpriteAnimation* animation, uint16_t* buffer, bool withLines) {
    // Cleared before the frame is checked, so an invalid frame leaves an empty picture and not the
    // previous one.
    clearCells(buffer, spriteCells320);
    if (!validFrame(animation, frame))
        return;
    for (const SpriteItem& item : animation->frames[size_t(frame)].items) {
        if (item.kind == 1 && !item.points.empty()) {
            // The + 1 makes the part's last stated row land on the item's own y, since
            // blitSpriteRows stops one line above the y it gets.
            blitSpriteRows(spritePartNumber(item), x + item.points[0].x, y + item.points[0].y + 1, buffer, animation->parts, 320, 200);
        } else if (item.kind == 6 && withLines) {
            for (size_t p = 1; p < item.points.size(); ++p)
                queueLine(item.points[p - 1].x, item.points[p - 1].y, 0, item.points[p].x, item.points[p].y, 0, item.fourth);
        }
    }
}

void drawSpriteFrame320(int frame, int x, int y, const SpriteAnimation* animation, int referenceFrame) {
    if (!validFrame(animation, frame))
        return;
    renderSpriteFrame320(frame, x, y, animation, spriteBuffer320, true);
    const uint16_t* reference = nullptr;
    // An invalid reference frame, such as -1, means none. The reference needs its own buffer
    // because both pictures are handed over together, and it is rendered without lines so that
    // none are queued for it.
    if (validFrame(animation, referenceFrame)) {
        renderSpriteFrame320(referenceFrame, x, y, animation, spriteReferenceBuffer320, false);
        reference = spriteReferenceBuffer320;
    }
    drawSpriteLayer(spriteBuffer320, reference, 320, 200);
}

// Items are placed by their own points alone, and only parts are drawn, not lines.
void drawSpriteFrame640(int frame, const SpriteAnimation* animation) {
    if (!validFrame(animation, frame))
        return;
    clearCells(spriteBuffer640, spriteCells640);
    for (const SpriteItem& item : animation->frames[size_t(frame)].items)
        if (item.kind == 1 && !item.points.empty())
            blitSpriteRows(spritePartNumber(item), item.points[0].x, item.points[0].y + 2, spriteBuffer640, animation->parts, 640,
                           400);
    drawSpriteLayer(spriteBuffer640, nullptr, 640, 400);
}

// Takes over `bytes`, which must come from malloc. They can be freed at once because the parser
// copied the pixels. Damaged data gives an empty or partial animation, not null.
void* convertSpriteAnimation(uint8_t* bytes, int size) {
    auto* animation = new SpriteAnimation;
    parseSpriteAnimation(animation, bytes, size);
    std::free(bytes);
    return animation;
}

// The pointer must come from convertSpriteAnimation, since the delete relies on that type.
void destroySpriteAnimation(void* animation) { delete static_cast<SpriteAnimation*>(animation); }

SpriteAnimation* getSpriteAnimation(HqrCache& cache, int index) {
    // The cache owns the result; callers must not delete it.
    return static_cast<SpriteAnimation*>(cache.getConverted(index, convertSpriteAnimation, destroySpriteAnimation));
}

int getSpriteSequenceFrameCount(HqrCache& cache, int animation, int sequence) {
    const SpriteAnimation* sprites = getSpriteAnimation(cache, animation);
    // A missing animation or an unknown sequence counts as 0 frames.
    if (!sprites || sequence < 0 || size_t(sequence) >= sprites->sequences.size())
        return 0;
    return int(sprites->sequences[size_t(sequence)].frames.size());
}
