// 2D animations: pictures of span-coded parts, frames that place parts and lines, and sequences;
// rendered into buffers of 16-bit cells (colour index, opaque flag) for the sprite layer.
#pragma once
#include <cstdint>
#include <vector>

#include "render/render.h"
#include "render/spriteAnimationRecords.h"

class HqrCache;

constexpr int spriteCells320 = 320 * 200;
constexpr int spriteCells640 = 640 * 400;
// Cells: low byte colour index, high byte 1 when drawn.
extern uint16_t spriteBuffer320[spriteCells320];
extern uint16_t spriteReferenceBuffer320[spriteCells320];
extern uint16_t spriteBuffer640[spriteCells640];

void renderSpriteFrame320(int frame, int x, int y, const SpriteAnimation* animation, uint16_t* buffer, bool withLines);
void drawSpriteFrame320(int frame, int x, int y, const SpriteAnimation* animation, int referenceFrame);
void drawSpriteFrame640(int frame, const SpriteAnimation* animation);

// Entry cache converters: a parsed animation from malloc'd bytes (freed), and its destruction.
void* convertSpriteAnimation(uint8_t* bytes, int size);
void destroySpriteAnimation(void* animation);
// An entry of a cache as a parsed animation, converted once and kept by the cache; null when the
// entry cannot be loaded.
SpriteAnimation* getSpriteAnimation(HqrCache& cache, int index);
