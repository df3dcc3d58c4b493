// Flag words of the rendering library: draw state, stencil, clears, samplers and texture uses.
#pragma once
#include <cstdint>

namespace gpu {

// Draw state (setState), one 64-bit word.
constexpr uint64_t StateWriteR = 1ull << 0;
constexpr uint64_t StateWriteG = 1ull << 1;
constexpr uint64_t StateWriteB = 1ull << 2;
constexpr uint64_t StateWriteA = 1ull << 3;
constexpr uint64_t StateWriteZ = 1ull << 4;
constexpr uint64_t StateWriteRgb = StateWriteR | StateWriteG | StateWriteB;
constexpr uint64_t StateWriteMask = StateWriteRgb | StateWriteA | StateWriteZ;

// Depth test, a 4-bit field; none means no test (and no depth write unless StateWriteZ asks for it).
constexpr int StateDepthShift = 8;
constexpr uint64_t StateDepthMask = 0xFull << StateDepthShift;
constexpr uint64_t StateDepthLess = 1ull << StateDepthShift;
constexpr uint64_t StateDepthLEqual = 2ull << StateDepthShift;
constexpr uint64_t StateDepthEqual = 3ull << StateDepthShift;
constexpr uint64_t StateDepthGEqual = 4ull << StateDepthShift;
constexpr uint64_t StateDepthGreater = 5ull << StateDepthShift;
constexpr uint64_t StateDepthNotEqual = 6ull << StateDepthShift;
constexpr uint64_t StateDepthNever = 7ull << StateDepthShift;
constexpr uint64_t StateDepthAlways = 8ull << StateDepthShift;

// Blend factors, used through stateBlend: colour source at bit 12, colour destination at 16,
// alpha source at 20, alpha destination at 24. Zero in the colour source field means no blending.
enum BlendFactor : uint64_t {
    BlendZero = 1,
    BlendOne,
    BlendSrcColor,
    BlendInvSrcColor,
    BlendSrcAlpha,
    BlendInvSrcAlpha,
    BlendDstAlpha,
    BlendInvDstAlpha,
    BlendDstColor,
    BlendInvDstColor,
    BlendSrcAlphaSat,
    BlendFactorColor,    // the constant colour given to setState
    BlendInvFactorColor, // one minus that colour
};
constexpr int StateBlendShift = 12;
constexpr uint64_t StateBlendMask = 0xFFFFull << StateBlendShift;
constexpr uint64_t stateBlendSeparate(uint64_t src, uint64_t dst, uint64_t srcAlpha, uint64_t dstAlpha) {
    return (src << 12) | (dst << 16) | (srcAlpha << 20) | (dstAlpha << 24);
}
constexpr uint64_t stateBlend(uint64_t src, uint64_t dst) { return stateBlendSeparate(src, dst, src, dst); }
constexpr uint64_t StateBlendAlpha = stateBlend(BlendSrcAlpha, BlendInvSrcAlpha);
constexpr uint64_t StateBlendPremultiplied = stateBlend(BlendOne, BlendInvSrcAlpha);
constexpr uint64_t StateBlendFactor = stateBlend(BlendFactorColor, BlendInvFactorColor);

// Face culling, by the winding of a triangle as it is seen on the screen (clip space, y up).
constexpr int StateCullShift = 28;
constexpr uint64_t StateCullMask = 3ull << StateCullShift;
constexpr uint64_t StateCullCw = 1ull << StateCullShift;
constexpr uint64_t StateCullCcw = 2ull << StateCullShift;

// Primitive type; triangle lists when none is given.
constexpr int StatePrimitiveShift = 32;
constexpr uint64_t StatePrimitiveMask = 7ull << StatePrimitiveShift;
constexpr uint64_t StatePrimitiveTriStrip = 1ull << StatePrimitiveShift;
constexpr uint64_t StatePrimitiveLines = 2ull << StatePrimitiveShift;
constexpr uint64_t StatePrimitiveLineStrip = 3ull << StatePrimitiveShift;
constexpr uint64_t StatePrimitivePoints = 4ull << StatePrimitiveShift;

// Accepted for multisampled targets; the targets made here are single-sampled, so it changes nothing.
constexpr uint64_t StateMsaa = 1ull << 36;

// The state of a draw that sets none.
constexpr uint64_t StateDefault = StateWriteRgb | StateWriteA | StateWriteZ | StateDepthLess | StateCullCw | StateMsaa;

// Stencil (setStencil), one 32-bit word per face: reference, read mask, test and the three operations.
// 0 (StencilNone) switches the stencil test off.
constexpr uint32_t StencilNone = 0;
constexpr uint32_t stencilRef(uint32_t ref) { return ref & 0xFF; }
constexpr uint32_t stencilReadMask(uint32_t mask) { return (mask & 0xFF) << 8; }
constexpr int StencilTestShift = 16;
constexpr uint32_t StencilTestMask = 0xFu << StencilTestShift;
constexpr uint32_t StencilTestLess = 1u << StencilTestShift;
constexpr uint32_t StencilTestLEqual = 2u << StencilTestShift;
constexpr uint32_t StencilTestEqual = 3u << StencilTestShift;
constexpr uint32_t StencilTestGEqual = 4u << StencilTestShift;
constexpr uint32_t StencilTestGreater = 5u << StencilTestShift;
constexpr uint32_t StencilTestNotEqual = 6u << StencilTestShift;
constexpr uint32_t StencilTestNever = 7u << StencilTestShift;
constexpr uint32_t StencilTestAlways = 8u << StencilTestShift;
enum StencilOp : uint32_t {
    StencilOpZero = 0,
    StencilOpKeep,
    StencilOpReplace,
    StencilOpIncr,
    StencilOpIncrSat,
    StencilOpDecr,
    StencilOpDecrSat,
    StencilOpInvert,
};
constexpr int StencilFailShift = 20;      // the stencil test fails
constexpr int StencilDepthFailShift = 24; // the stencil test passes, the depth test fails
constexpr int StencilPassShift = 28;      // both pass
constexpr uint32_t stencilOps(uint32_t fail, uint32_t depthFail, uint32_t pass) {
    return (fail << StencilFailShift) | (depthFail << StencilDepthFailShift) | (pass << StencilPassShift);
}

// View clears (setViewClear).
constexpr uint16_t ClearNone = 0;
constexpr uint16_t ClearColor = 1;
constexpr uint16_t ClearDepth = 2;
constexpr uint16_t ClearStencil = 4;

// Texture uses and default sampling (createTexture2D); the sampling bits may be given per bind too.
constexpr uint64_t TextureNone = 0;
constexpr uint64_t SamplerUClamp = 1ull << 0;
constexpr uint64_t SamplerVClamp = 1ull << 1;
constexpr uint64_t SamplerMinPoint = 1ull << 2;
constexpr uint64_t SamplerMagPoint = 1ull << 3;
constexpr uint64_t SamplerMipPoint = 1ull << 4;
constexpr uint64_t SamplerPoint = SamplerMinPoint | SamplerMagPoint | SamplerMipPoint;
constexpr uint64_t SamplerClamp = SamplerUClamp | SamplerVClamp;
constexpr uint64_t SamplerBits = 0x1F;
constexpr uint64_t TextureRenderTarget = 1ull << 8;
constexpr uint64_t TextureBlitDestination = 1ull << 9;
constexpr uint64_t TextureReadBack = 1ull << 10;
// setTexture: keep the sampling the texture was made with.
constexpr uint32_t SamplerFromTexture = 0xFFFFFFFFu;

// What submit forgets of the draw being built (uniforms always stay).
constexpr uint8_t DiscardNone = 0;
constexpr uint8_t DiscardBindings = 1; // textures
constexpr uint8_t DiscardIndexBuffer = 2;
constexpr uint8_t DiscardVertexBuffer = 4;
constexpr uint8_t DiscardState = 8; // state, blend colour, stencil and scissor
constexpr uint8_t DiscardAll = 0xFF;

// reset and init.
constexpr uint32_t ResetNone = 0;
constexpr uint32_t ResetVsync = 1;

} // namespace gpu
