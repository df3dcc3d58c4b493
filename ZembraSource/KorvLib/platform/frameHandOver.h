// The hand-over of frames between the game thread and the main thread: two semaphores keep
// exactly one frame in flight, and the main thread's copy of the window and mouse travels with it.
#pragma once
#include <cstdint>
#include <semaphore>

#include "platform/platform.h"

using FrameSemaphore = std::counting_semaphore<1 << 20>;

// Signalled by the main thread after it has pumped events: the game thread may build a frame.
extern FrameSemaphore* frameReadySemaphore;
// Signalled by the game thread when its frame is submitted, and once more when it ends.
extern FrameSemaphore* frameDoneSemaphore;

// Main thread, before each signal of frameReadySemaphore: copies the window's state into windowView.
void copyWindowView();
