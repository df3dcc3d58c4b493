// The one voice slot: the voice-over that plays, with what it reads from.
#pragma once
#include "audio/cdTrackSource.h"
#include "mixer/mixer.h"

#include <cstdio>
#include <memory>

extern mixer::Handle voiceHandle;                         // 0 none
extern std::unique_ptr<mixer::WavStream> voiceSource;     // reads a file or bytes (owned or not)
extern std::unique_ptr<CdTrackSource> cdTrackVoiceSource; // a CD image track played as the voice

// Streams an open file (which the source closes) as the voice under a label; false when unreadable.
bool playVoiceStream(std::FILE* file, const char* label);
