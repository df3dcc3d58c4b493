// Audio: what the audio subsystem offers the others.
#pragma once

// ---- MIDI music: HMP songs, standard MIDI files and the SoundFont synthesiser ----
#include "audio/hmpToMidi.h"
#include "audio/midiFile.h"
#include "audio/soundFont.h"
#include "audio/synthChannel.h"
#include "audio/synthVoice.h"
