// Audio: what the audio subsystem offers the others.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- Audio engine ----
// The engine's output sample rate; the AdLib and MIDI music render at it (44100 without an engine).
unsigned getAudioSampleRate();

// ---- AdLib music driver (one emulated OPL2 chip) ----
// One song entry of LISTMUS: the argument of driver call 3 (the driver keeps its own copy).
struct AdlibSong {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};
// Runs driver call 0-8 under the driver's lock: 0 tick, 1 init, 2 reset the chip, 3 load the
// AdlibSong given, 5 control (an AdlibControlRecord), 8 status (0). -1 for a refused song, a
// missing argument or a call outside 0-8.
int adlibCall(int call, const void* argument);
// Driver call 5: flags 0x40 stop, 0x80 start at volume `value`, 0x8000 fade target, 0x10 query
// (-1 when no channel plays, else the largest note count). `spare` is not read.
int adlibControl(int value, int spare, int flags);
// Once at start-up: makes the chip at the engine's rate and resets it. 1 when the chip runs, else 0.
int initAdlib();
// Once at quit, after the audio engine has stopped: destroys the chip.
void shutdownAdlib();
// Whether the driver has been started (the AdLib output renders silence until then).
bool isAdlibRunning();

// ---- AdLib output ----
// Fills a buffer of 16-bit samples from the chip, ticking the driver every 1500 bytes rendered
// (the audio device's thread calls it through the AdLib source).
void renderAdlib(int16_t* buffer, size_t byteCount);
