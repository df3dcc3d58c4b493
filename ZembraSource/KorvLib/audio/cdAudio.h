// CD audio: the CD versions' music and narration tracks, from the game CD in its drive, from
// track files copied from the CD or from the audio tracks of CD images.
#pragma once
#include "audio/cdTrackSource.h"
#include "data/data.h"
#include "mixer/mixer.h"

#include <cstdio>
#include <memory>
#include <string>

// CD music: a streamed track file or an image track, or nothing.
extern std::unique_ptr<mixer::WavStream> cdMusicStream;
extern std::unique_ptr<CdTrackSource> cdMusicTrackSource;
extern mixer::Handle cdMusicHandle;

// Where a track was found: an open track file (closed by whoever takes it) or an image track.
struct CdTrackFind {
    std::FILE* file = nullptr;
    std::unique_ptr<CdTrackSource> source;
    std::string place; // "the CD image", "the language CD image"; empty for files
};

// Track n: language pack files, then its CD image, then files of the working folder, the data
// folder and the store folder's "MUSIC", then the game's CD image. Nothing for n of 1 or less.
CdTrackFind findCdTrack(int track);
// "%02d.ogg/.wav/.mp3" of track - 1 (and "Track%02d.*" of track with longNames) found without
// regard to case right after the prefix (a folder with its separator, or empty); null when none.
std::FILE* openTrackFile(const std::string& prefix, int track, bool longNames);
// The first audio track numbered n of an image's list that has a file and a non-empty range.
std::unique_ptr<CdTrackSource> createTrackSource(const CdImage& image, int track);
std::unique_ptr<CdTrackSource> createGameCdTrackSource(int track);
std::unique_ptr<CdTrackSource> createLanguageCdTrackSource(int track);
// Plays audio track n of the disc in the drive at `device` as the music; false (with a log line)
// when the drive cannot be read or has no such audio track.
bool playDriveTrack(const std::string& device, int track);
