// The hand-over of frames between the game thread and the main thread: two semaphores keep
// exactly one frame in flight, and the main thread's copy of the window and mouse travels with it.
#pragma once
#include <cstdint>
#include <semaphore>

using FrameSemaphore = std::counting_semaphore<1 << 20>;

// Signalled by the main thread after it has pumped events: the game thread may build a frame.
extern FrameSemaphore* frameReadySemaphore;
// Signalled by the game thread when its frame is submitted, and once more when it ends.
extern FrameSemaphore* frameDoneSemaphore;

// What the main thread saw of the window and the mouse before it let the next frame start. Only
// the main thread calls the window functions; the game thread reads this copy, which the
// semaphores order (written before frameReadySemaphore is signalled).
struct WindowView {
    int width = 0, height = 0;           // window size in screen units
    int pixelWidth = 0, pixelHeight = 0; // drawable size in pixels (0 while minimised)
    float displayScale = 1.0f;           // pixels per screen unit
    int mouseX = 0, mouseY = 0;          // in screen units, relative to the window
    uint32_t mouseButtons = 0;           // SDL button mask
    bool focused = false;
};
extern WindowView windowView;

// Main thread, before each signal of frameReadySemaphore: copies the window's state into windowView.
void copyWindowView();
