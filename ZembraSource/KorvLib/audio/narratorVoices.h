// Voice sets: the game's own narration and replacement narrators in the "Voices" folder, each a
// folder of numbered voice files or of a CD image holding them.
#pragma once
#include "data/data.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Voice files are read whole up to this size; a larger file is not a voice.
constexpr int64_t kMaxVoiceFileBytes = int64_t(64) << 20;

// Only read once opened, so that decoding jobs may share a set with the game thread.
class NarratorVoices {
public:
    std::filesystem::path folder;
    std::string name;                 // the folder's last component
    std::unique_ptr<CdImage> cdImage; // an image in the folder whose "KESTOV" holds the voices

    // Looks for a voice image, then reads voice 0; false when the set has no voice 0 or the folder
    // cannot be listed.
    bool open(const std::filesystem::path& setFolder);
    bool hasVoice(int number) const;
    // Voice `number`'s bytes and extension (".voc", ".wav", ".ogg", tried in that order).
    bool readVoice(int number, ByteBuffer& bytes, std::string& extension) const;
};

// The replacement narrator of the options ("audio.voices"), null for the game's own narrator.
std::shared_ptr<NarratorVoices> getNarratorVoices();
// The sub-folders of a folder that open as voice sets, in byte order; empty when none or missing.
std::vector<std::string> listNarratorFolders(const std::filesystem::path& folder);
// The game's own voice file by name: the game CD, the working folder, then the game's CD image.
bool readVoiceFile(const std::string& name, ByteBuffer& bytes);
// "KESTOV"/name, else "KESTOV"/name".VOC", of the game's CD image.
bool readVoiceFromCdImage(const std::string& name, ByteBuffer& bytes);
// A whole regular file of at most kMaxVoiceFileBytes; false when it cannot be read or is empty.
bool readWholeVoiceFile(const std::filesystem::path& path, ByteBuffer& bytes);
