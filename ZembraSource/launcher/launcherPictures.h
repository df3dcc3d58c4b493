// The two pictures the launcher carries: the main game's cover (a colour, a grey and a small
// blurred, dimmed texture for the cover card and the background) and the controls window's
// controller drawing. Made once after the renderer exists and kept until the end of the run.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

struct CoverTextures {
    SDL_Texture* colour = nullptr;
    SDL_Texture* grey = nullptr;
    SDL_Texture* blurred = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// The cover of a game kind (only the main game, 3, has one); an empty record when decoding fails.
CoverTextures loadCoverTextures(SDL_Renderer* renderer, int gameKind);
void freeCoverTextures(CoverTextures& cover);
// The controller drawing with alpha blending, and its height / width; null when it cannot be read.
SDL_Texture* loadControllerDrawing(SDL_Renderer* renderer, float* aspect);
// A static RGBA texture (row pitch 4 x width) with linear scaling; null when the renderer refuses.
SDL_Texture* makeStaticTexture(SDL_Renderer* renderer, const uint8_t* rgba, int width, int height);
// The small blurred, dimmed texture of a picture.
SDL_Texture* makeBlurredCover(SDL_Renderer* renderer, const uint8_t* rgba, int width, int height);

// The pixels of the blurred cover: 96 columns and height x 96 / width rows (at least 1), sampled,
// blurred three times with a 9-wide box both ways and pulled towards the background colour.
std::vector<uint8_t> blurCoverPixels(const uint8_t* rgba, int width, int height, int* blurredHeight);
// Turns RGBA pixels grey in place (integer luma 299/587/114), alpha unchanged.
void turnPixelsGrey(uint8_t* rgba, size_t pixelCount);
