// The renderer: what it offers the other subsystems.
#pragma once
#include <cstdint>

#include "render/cameras.h"
#include "render/gameFont.h"
#include "render/messages.h"
#include "render/renderBackend.h"
#include "render/spriteAnimation.h"

// Back end: beginGameView opens a frame's game picture, the scene queues primitives and sprite
// layers, flushPrimitiveBatches submits them, drawTextsView and drawGlassPass close the frame.
// Fonts: useFont/setTextSpacing choose the font; measureTextWidth and drawGameText measure and draw.
// Messages: showGameMessage from scripts, drawGameMessages once a frame.
// Cameras: orientCamera, placeCamera, setProjectionParameters, placeCameraAroundTarget.
// 2D animations: parseSpriteAnimation, drawSpriteFrame320/640.
