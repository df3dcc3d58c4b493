// The audio engine and its two buses, owned by the audio subsystem.
#pragma once
#include "mixer/mixer.h"

// The engine: null before initAudio. After shutdownAudio it stays allocated but closed, so a
// call that raced the quit lands on a closed engine (every play returns 0) instead of freed memory.
extern mixer::Engine* audioEngine;
extern mixer::Bus* musicBus;
extern mixer::Bus* soundBus;
extern mixer::Handle musicBusHandle;
extern mixer::Handle soundBusHandle;

// The volume curve of the options: 0 for 0 or less, 1 for 100 or more, (v / 100) squared between.
float audioVolumeCurve(int volume);
// Sets the global volume and the two bus volumes from the given option values.
void applyAudioVolumes(int musicVolume, int soundVolume);
