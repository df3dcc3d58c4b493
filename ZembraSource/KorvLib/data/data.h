// Game data: what the data subsystem offers the others.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "data/animationRecords.h"
#include "data/bodyRecords.h"
#include "data/byteBuffer.h"
#include "data/byteWriters.h"
#include "data/entryReader.h"
#include "data/gameDetection.h"
#include "data/gameFilesSource.h"
#include "data/inputBinding.h"
#include "data/knownEditions.h"
#include "data/messageTable.h"
#include "data/optionsRecord.h"

// ---- Service classes ----
// The data subsystem's shared objects, whose members the other folders call: the entry caches, the
// file layer's reader of one file, CD images and the worker pool. They are declared here in full,
// as a face declares what the others call. The headers this face includes hold records only, save
// the byte tools (the bounded reader, the byte writers and the byte buffer): small header-only
// parts of this face, kept in files of their own.

// The entry cache: each archive's entries, loaded once and kept for later requests, as raw bytes
// or converted records; and the memory cache that hands out plain blocks by handle.
class HqrCache {
public:
    static constexpr int kNumSlots = 2000;

    std::string name;      // archive name without extension, or "_MEMORY_"
    int32_t budget = 0;    // no single entry may reach it
    int32_t bytesFree = 0; // budget minus what is held; may go below 0
    uint16_t numSlots = kNumSlots;
    uint16_t usedMark = 0; // one past the highest slot used since the last clear

    HqrCache(const std::string& archive, int32_t byteBudget);
    ~HqrCache();
    HqrCache(const HqrCache&) = delete;
    HqrCache& operator=(const HqrCache&) = delete;

    // Getters: the entry's data, loading it with the game clock frozen when it is not held yet;
    // null for a negative index, a missing or damaged entry, one of budget size or more, or when
    // every slot is taken. What they return stays owned by the cache. An entry refused for what it
    // is (missing, damaged, too large) is not looked for again until the next clear.
    uint8_t* get(int index);
    Animation* getAnimation(int index);
    Body* getBody(int index);
    // A getter for records of other subsystems (each brings its converter): convert takes the malloc'd bytes (and frees them),
    // returns the record or null; destroy frees a record.
    using Converter = void* (*)(uint8_t* bytes, int size);
    void* getConverted(int index, Converter convert, void (*destroy)(void*));

    // What is held for an index or handle; never loads.
    void* find(int indexOrHandle) const;
    // Bytes of what is held for an index or handle (the entry's size); 0 when nothing is held.
    int32_t sizeOf(int indexOrHandle) const;
    // Calls visit(data) for everything held (bytes or records), in slot order; never loads.
    template <class Visit> void forEachHeld(Visit visit) const {
        for (const Slot& slot : slots)
            if (slot.data)
                visit(slot.data);
    }
    // Memory cache: a new uninitialised block of size bytes and its handle, or -1 when the budget
    // or the slots are used up.
    int32_t allocate(int32_t size);
    // Memory cache: gives a block back; unknown handles are ignored.
    void release(int32_t handle);
    // Empty the cache (at a floor change): every record handed out before is destroyed.
    void clearAnimations();
    void clearBodies();

private:
    struct Slot {
        int32_t index = 0;                // entry index, or block handle in the memory cache
        int32_t size = 0;                 // bytes counted against the budget
        void* data = nullptr;             // null: the slot is free
        void (*destroy)(void*) = nullptr; // frees data: the slot is its one owner
    };
    std::vector<Slot> slots;
    std::unordered_map<int32_t, uint16_t> slotOfIndex; // held indices and handles
    std::vector<uint16_t> freeSlots;                   // a heap with the lowest on top
    std::set<int32_t> refused;                         // indices that could not be had
    int takeSlot(int32_t index, int32_t size, void* data, void (*destroy)(void*));
    void freeEverySlot();
    void clearAll();
};

// The largest file read whole into memory: far above any file of the games, and small enough
// that its size fits the 32-bit sizes of the loaders.
constexpr int64_t maxDataFileBytes = int64_t(1) << 30;

// The file layer: every game file read by name goes through DataFile, which searches the chosen
// language pack, the data folder and the game's CD image, in that order.
struct DataFile {
    FILE* file = nullptr;
    const ByteBuffer* memory = nullptr; // bytes being read when the file lies in memory
    ByteBuffer buffer;                  // bytes read for this object only
    int64_t position = 0;

    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile() { close(); }

    // Finds the file by the search order of the file layer and opens it; closes what was open first.
    bool open(const char* name);
    // Copies up to count bytes from the read position; 0 at or past the end.
    size_t read(void* destination, size_t count);
    // Moves the read position; origin 0 start, 1 current, 2 end. Sizes and positions are 64-bit:
    // a file of 4 GiB or more is never seen as a smaller one.
    void seek(int64_t offset, int origin);
    // Size in bytes, 0 when not open.
    int64_t getSize();
    void close();
    bool isOpen() const { return file || memory; }
};

// CD images: the ISO 9660 file system of ".iso" images (2048-byte sectors) and of raw ".bin"/".img"
// images (2352-byte sectors, Mode 1 or Mode 2 Form 1), with the track list of their cue sheet.
struct CdFileExtent {
    uint32_t sector = 0; // first 2048-byte logical sector
    uint32_t size = 0;   // bytes
};

struct CueTrack {
    int32_t number = 0;
    bool audio = false;
    std::filesystem::path file; // file that holds the track; empty when unknown
    int64_t startOffset = 0;    // byte offset of INDEX 01 in that file
    int64_t endOffset = 0;      // byte offset where the track ends in that file; 0 when unknown
};

// A disc image, filled once by open and only read afterwards, so several threads may read one
// shared image at once. It keeps no file open: every read opens the image anew.
class CdImage {
public:
    std::filesystem::path path;
    int32_t sectorSize = 2352; // bytes per sector in the image file: 2352 or 2048
    int32_t dataOffset = 16;   // offset of the 2048 user-data bytes inside a sector: 16, 24 or 0
    // "DIR/NAME" and "DIR/SUB/NAME" in upper case, for the files of the first two directory levels.
    std::map<std::string, CdFileExtent> files;
    std::vector<CueTrack> tracks; // tracks of the cue sheet, in sheet order

    // Reads the file system of an image (and the track list of its cue sheet when one is given);
    // true when at least one file was mapped. Replaces everything held before.
    bool open(const std::filesystem::path& imagePath, const std::filesystem::path& cuePath);
    // Whether the image holds folder/name (both compared in upper case).
    bool hasFile(const std::string& folder, const std::string& name) const;
    // Size in bytes of folder/name, -1 when the image has no such file.
    int64_t getFileSize(const std::string& folder, const std::string& name) const;
    // Reads folder/name whole; on true `out` holds exactly the file's bytes, on false nothing.
    bool readFile(const std::string& folder, const std::string& name, ByteBuffer& out) const;
    // Names under a folder in key order ("SUB/NAME" for files of a sub-folder).
    std::vector<std::string> listFiles(const std::string& folder) const;
    // Number of audio tracks of the cue sheet.
    int countAudioTracks() const;
    // The game (GameFolderKind) whose marker file the image holds in its folder, which is given
    // back in `folder`; -1 for none.
    int findGameFolder(std::string* folder = nullptr) const;

    // Reads `count` user-data bytes from logical sector `first` on; false (and nothing allocated)
    // when the range lies outside the image, false on a short read.
    bool readSectors(std::istream& image, uint32_t first, uint32_t count, std::vector<uint8_t>& out) const;
    // Reads `count` user-data bytes from logical sector `first` on into `destination`, which holds
    // that many; false on a short read. The caller has checked the range against the image.
    bool readUserData(std::istream& image, uint32_t first, uint32_t count, uint8_t* destination) const;
    // Walks the root directory's bytes and maps the files of the two levels below it.
    void scanDirectory(const std::vector<uint8_t>& root, std::istream& image);
    // Fills `tracks` from a cue sheet file; an unreadable sheet gives no tracks.
    void parseCue(const std::filesystem::path& cuePath);
    // Fills `tracks` from the text of a cue sheet that lies in `sheetFolder`.
    void parseCueText(const std::string& text, const std::filesystem::path& sheetFolder);

private:
    struct Walk;
    void walkDirectory(const std::vector<uint8_t>& bytes, std::istream& image, int level, const std::string& prefix, Walk& walk);
    bool extentInsideImage(uint32_t sector, uint32_t size, uint64_t imageSize) const;
};

// The worker pool: slow work (voice pages, custom pictures) off the game thread, four queues
// served in order, completions run later on the game thread.
class JobSystem {
public:
    struct Job {
        uint64_t id = 0;
        int32_t tag = 0;   // the caller's kind of job (2 custom picture, 5 voice page)
        int32_t queue = 0; // 0 to 3; 0 is served first
        std::function<void()> work;
        std::function<void()> completion; // may be empty; runs on the game thread
        bool done = false;
    };

    JobSystem() = default;
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    // The one instance of the program.
    static JobSystem& instance();
    // Starts the workers once: the first group (<= 0: 2) and the second (<= 0: from the hardware).
    void start(int firstCount, int secondCount);
    // Queues a job and returns its id; before start, runs work and completion at once and returns 0.
    // A queue outside 0 to 3 is served as the last queue.
    uint64_t submit(int32_t tag, int32_t queue, std::function<void()> work, std::function<void()> completion);
    // Game thread: runs the completions of the finished jobs, in the order their work finished.
    void runCompletions();
    // Stops and joins the workers; queued jobs are dropped, finished completions are not run.
    void stop();

    bool isStarted() const { return started.load(); }
    bool isRunning() const { return running.load(); }
    int workerCount() const { return int(firstGroup.size() + secondGroup.size()); }
    int firstWorkerCount() const { return firstGroupCount; }
    int secondWorkerCount() const { return secondGroupCount; }
    // Jobs queued or finished whose completion has not run yet.
    size_t registeredJobs();

private:
    void enqueue(const Job& job);
    void workerLoop();
    bool takeJob(Job* job);

    std::atomic<bool> running{false};
    std::atomic<bool> started{false};
    std::atomic<uint64_t> nextJobId{1};
    int firstGroupCount = 0, secondGroupCount = 0;
    struct Queue {
        std::deque<Job> jobs;
        std::mutex mutex;
    };
    Queue queues[4];
    std::atomic<int> queuedCount{0}; // jobs in the four queues; read under queue 0's lock by waiters
    std::vector<Job> finished;
    std::mutex finishedMutex;
    std::vector<std::thread> firstGroup, secondGroup;
    std::condition_variable workAvailable; // waited on with queue 0's mutex
    std::map<uint64_t, std::shared_ptr<Job>> registry;
    std::mutex registryMutex;
};

// Workers of the second group for a requested count (<= 0: from the hardware threads reported,
// 0 when unknown): 0 -> 3, 1 or 2 -> 1, else one less than the hardware threads.
int secondWorkerGroupSize(int requested, unsigned hardwareThreads);

// Folders: setupFolders once, first thing on the main thread, before the log is open, with the
// program's folder (the windowing library's base path) and the user's data folder for the program
// (getUserDataHome), either empty when unknown. It leaves the current directory where the
// program's files go and keeps a summary; printStartupMessage writes it once the log is open. Read
// the results through the folders' accessors below.
void setupFolders(int argc, char** argv, const std::filesystem::path& programFolder, const std::filesystem::path& userDataHome);
// The folder that holds "UserData", "launcher.cfg" and the launcher's log, for both programs: the
// program's folder when a "UserData" folder is beside it (a portable copy), else the user's data
// folder for the program (the program's folder when that is unknown); absolute, with a trailing
// separator, empty when both are unknown.
std::filesystem::path findUserRoot(const std::filesystem::path& programFolder, const std::filesystem::path& userDataHome);
// The folder of a user folder kind under "UserData" ("Orvane" for the fifth game).
const char* getUserDataGameName(GameFolderKind kind);
// Writes the summary of setupFolders to the log as one line, its control characters escaped.
void printStartupMessage();
// Launcher settings ("launcher.cfg" in the folder of findUserRoot, else an older one beside the
// program): the value of a key, empty when absent.
std::string readLauncherSetting(const std::string& key);
// The value of `key` in the text of a launcher file, read as the launcher reads it: the last line
// of that key (parseSettingsLine). Empty when absent.
std::string findLauncherSetting(const std::string& text, const std::string& key);
// Settings lines, the one form both programs read and the launcher writes ("key = value"; "#"
// starts a comment line). trimSettingsText: the text without blanks, tabs, carriage returns and
// line feeds at either end.
std::string trimSettingsText(std::string_view text);
// A "key = value" line: true with both set, key and value trimmed and one pair of double quotes
// around the value removed; false for blank lines, comments and lines without "=".
bool parseSettingsLine(std::string_view line, std::string& key, std::string& value);
// The line (no line end) that parseSettingsLine reads back as exactly this key and value: the value
// between double quotes when `quoted` asks for it or when it would not read back bare; false when
// the value holds a line feed, which no line can hold.
bool formatSettingsLine(std::string_view key, const std::string& value, bool quoted, std::string& line);
// A settings file (launcher.cfg, the options file as the launcher rewrites it) read whole, at most
// `limit` bytes. Unreadable, with the reason in `why`, for a file that is there but cannot be read
// whole: not a regular file, no rights, a read error, larger than the limit. Both programs read
// launcher.cfg through it, so one file gives them one set of settings; a writer leaves an
// unreadable file as it is, so that no line of it is lost.
enum class SettingsFileState { Read, Missing, Unreadable };
// launcher.cfg is a few lines: a larger one is not the launcher's, and neither program reads it
// (the launcher runs on its defaults and leaves it as it is; the game takes no setting from it).
constexpr size_t maxLauncherFileBytes = 1u << 20;
SettingsFileState readSettingsFile(const std::filesystem::path& path, size_t limit, std::string& text, std::string& why);
// Game files check: after printStartupMessage; runs on its own detached thread when the folder
// set-up found the fifth game's data, logs what is missing or unknown. Safe to leave running at exit.
void startGameFilesCheck();
// Game detection: after the folder set-up; sets gameId and the game constants' table and logs the
// title and names the main window after the game (ends the program when no game is found).
void detectGame();
const char* getGameTitle();

// Embedded files: finds a file built into the program by name (any folder path and letter case);
// sets the bytes and size where asked.
bool findEmbeddedFile(const char* nameOrPath, const uint8_t** bytes = nullptr, size_t* size = nullptr);

// PNG files the program writes (save previews, exports): 8-bit grey (channels 1) or RGB (3) rows
// from the top, packed tight; one IDAT chunk of zlib's deflate at `level` (0-9), filter type 0 on
// every row. encodePng gives the whole file; false for no pixels, a bad size or channel count.
inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
bool encodePng(const uint8_t* pixels, int width, int height, int channels, int level, std::vector<uint8_t>& file);
// Appends one PNG chunk: length, type, data, and the CRC of type and data.
void writePngChunk(std::vector<uint8_t>& file, const char type[4], const uint8_t* data, size_t length);

// Options file: `options` holds every setting. loadOptionsFile at start-up (defaults, then the
// file); saveOptionsFile whenever the player changes something (false when it could not be saved).
void loadOptionsFile();
bool saveOptionsFile();
// The options file's path: the user folder (empty or ending in a separator) and "veld_remaster.cfg".
std::string getOptionsFilePath();
// Every setting back to its default, the action bindings and controller settings too.
void resetOptionsToDefaults();
// The actions' names, in action order: the key after "controls." in the options file.
extern const char* const controlActionNames[GAME_ACTION_COUNT];
// Every touch part back to its default place and size, opacity 100.
void resetTouchLayout();
// Binding texts of the options file and the launcher: "key:<scancode name>", "pad:<button>",
// "axis:<axis>+" or "-". parseBinding is false for a text that names nothing.
bool parseBinding(const std::string& text, InputBinding& binding);
std::string formatBinding(const InputBinding& binding);
// A key's name as the binding texts write it (the windowing library's, or the other generation's
// for its keys); empty for a scancode without a name.
std::string scancodeName(int32_t code);
// A list of binding texts joined by ", ", as the options file holds it.
std::string formatBindingList(const std::vector<InputBinding>& bindings);
// The bindings of a comma-separated list of texts; pieces that name nothing are left out.
std::vector<InputBinding> parseBindingList(const std::string& text);
// Our code for a scancode number of the newer library generation ("key:282" in a file written
// there, its Back key); 0 when that generation has no such key. Used by the binding texts and the
// input code, so that both read a number the same way.
int32_t scancodeFromNewerGeneration(int32_t newerCode);
// Action bindings: the live lists of the twelve actions (copies; safe from any thread).
std::vector<std::vector<InputBinding>> getActionBindings();
// The live set itself, for readers that walk it every pass without copying; any thread.
std::shared_ptr<const ActionBindingSet> getActionBindingSet();
// Replaces all twelve lists at once (missing lists read as empty, extra ones are dropped): a reader
// sees the old set or the new one, never a mix.
void setAllActionBindings(const ActionBindingSet& lists);
std::vector<InputBinding> getActionBindingList(int action);
void setActionBindings(int action, const std::vector<InputBinding>& bindings);
void resetActionBindings();
std::vector<InputBinding> makeDefaultActionBindings(int action);
ControllerSettings& getControllerSettings();

// Message table: loadTextTable once the game and its language are known (fatal without a
// language file), with the font's width function; findTextEntry(number) gives the text and its
// width, or null.
void loadTextTable(TextWidthFunction measure);
TextEntry* findTextEntry(int number);

// Game constants: CVars[findCVarIndex(id)] is the constant of logical number id; ask hasCVar
// first where a missing constant matters. Game detection sets cvarIdTable = cvarIdTableForGame.
int32_t findCVarIndex(int32_t id);
bool hasCVar(int32_t id);

// Launch options (game thread).
void parseLaunchOptions(int argc, char** argv);
void applyLaunchOptions();
// Stops and joins the job workers (at quit).
void stopJobSystem();

// ---- File layer ----
// Whether open would find the file (the same search, without reading).
bool dataFileExists(const char* name);
// Tests only: forget the opened game CD image, the file caches and the language pack, so that the
// next test starts as a fresh run. Never called while files are read.
void resetFileLayerForTests();

// ---- Game detection ----
// The detected game (a GameId); set by game detection before anything game-specific runs.
extern GameId gameId;

// ---- Bodies and animations ----
// Converts an animation entry of `size` bytes; null (with a log line) when the entry is shorter
// than its counts say. The record holds no pointer into the entry.
std::unique_ptr<Animation> parseAnimation(const uint8_t* entry, size_t size);
// Converts a body entry of `size` bytes; `game` (a GameId) decides whether fifth-game texture data
// is read. Null (with a log line) when the entry is shorter than its counts and offsets say.
std::unique_ptr<Body> parseBody(const uint8_t* entry, size_t size, int game);
// Fills the body's bone records by parent number from its bones (parseBody calls it; a body built
// by hand calls it once its bones are set).
void linkBoneChildren(Body& body);
// Frees every member of a body (the record itself stays for its owner to delete): the body cache's
// and the screens' own converted bodies.
void destroyBody(Body* body);

// ---- Run-length mask records ----
// The 12-byte head of a run-length mask record: its box, a word kept as it is, and its row count.
struct MaskRecordHead {
    uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, word = 0, rowCount = 0;
};
// How far a mask record was read: its head did not fit, its rows ran past the bytes, or whole.
enum class MaskRecordRead { NoHead, Cut, Whole };
// Clears `pixels` (320 x 200 bytes) and sets to 255 those the record covers: from offset 0 of its
// `size` bytes the head, then per row a 16-bit span count and per span a skip byte and a length
// byte (row k starts at pixel (y1 + k) x 320 + x1). Pixels past the picture's last are dropped;
// reading stops at the first row or span past the bytes, keeping what was drawn before it.
MaskRecordRead decodeMaskRecord(const uint8_t* record, size_t size, uint8_t* pixels, MaskRecordHead& head);

// ---- Entry caches ----
// A cache of the entries of NAME.PAK, with a budget bounding the size of one entry.
std::unique_ptr<HqrCache> createHqrCache(const char* name, int32_t budget);
// A cache of plain memory blocks, named "_MEMORY_".
std::unique_ptr<HqrCache> createHqrMemoryCache(int32_t budget);

// ---- Message table ----
extern TextEntry TabTextes[textEntryCount]; // the numbered texts of the chosen language
// The language file's name without ".PAK"; empty until chosen.
extern std::string gameLanguage;
// Builds TabTextes from the bytes of a text file (copied); returns the number of entries filled.
// Widths come from `measure`, 0 without one.
int buildTextTable(const uint8_t* bytes, size_t size, TextWidthFunction measure = nullptr);

// ---- Options ----
extern Options options; // every setting of the options file, read and written in place
// Guards the `touch.` options: the touch controls' editor drags them on the main thread while the
// options window changes sizes and opacity and the options file is written on the game thread.
extern std::mutex touchOptionsMutex;
// Options that one thread writes while another reads them (the volumes, which the main thread
// applies; the controller switches; the texts that a save on another thread writes out): every
// access on either side goes through these. A text is stored cut to `size` bytes with its zero,
// and read whole.
int32_t loadSharedOption(const int32_t& field);
void storeSharedOption(int32_t& field, int32_t value);
bool loadSharedOption(const bool& field);
void storeSharedOption(bool& field, bool value);
std::string loadSharedOption(const char* field);
void storeSharedOption(char* field, size_t size, const char* text);

// ---- Names without regard to case ----
// The entry of `folder` named `name` without regard to case (exact name first); empty when none.
// `folder` may be empty for the current directory.
std::filesystem::path findEntryNoCase(const std::filesystem::path& folder, const std::string& name);
// Resolves a relative name with "/" separators ("ANIM2D/FOO.PAK") inside `folder` one component
// at a time without regard to case; "." and ".." are kept as they are. Gives the folder text
// followed by the resolved name, or empty when a component is missing.
std::string resolvePathNoCase(const std::string& folder, const std::string& relativeName);

// ---- What a folder holds (game detection and language packs; the launcher asks the same) ----
// The marker file of a folder kind ("PURSUIT.PAK" for the fifth game).
const char* getMarkerPakName(GameFolderKind kind);
// Whether `folder` holds `name` (a file or a folder), without regard to case.
bool folderHasEntry(const std::filesystem::path& folder, const std::string& name);
// Whether a folder is a digital-store installation of a game.
bool detectStoreInstall(const std::filesystem::path& folder, GameFolderKind kind);
// The first CD image of a game in a folder (cue sheets first, then ".iso", ".bin", ".img"); on a
// match `image` holds that image opened.
CdImageMatch findGameCdImage(const std::filesystem::path& folder, CdImage& image);
// Whether a match is the fifth game's Windows edition (its data in "MORROWS").
bool isWindowsEditionImage(const CdImageMatch& match);
// Whether the folder's "CAMERA00.PAK" is the Windows edition's (entry 0 a camera table, not a
// 320 x 200 picture).
bool detectWindowsEdition(const std::filesystem::path& folder);
// Which of FRANCAIS.PAK, SAMPLES.PAK and LISTLIFE.PAK a fifth-game pack folder lacks, joined with
// ", "; empty when it has all or a complete CD image stands in for them.
std::string findMissingOrvaneLanguageFiles(const std::filesystem::path& folder);
// Whether the ".language" archive named after the pack folder's last component, in its parent
// folder, holds FRANCAIS.PAK, SAMPLES.PAK and LISTLIFE.PAK each stored without compression.
bool hasStoredLanguageZip(const std::filesystem::path& packPath);

// ---- Language packs and CD images (the audio side reads their tracks and voices) ----
// The chosen language pack's folder ("Languages/<folder>/"), empty when none; set before the first
// game file is opened, then only read.
extern std::string languagePackPrefix;
// A language pack that is a CD image of another edition, and that image.
extern bool languageCdImageInUse;
extern CdImage languageCdImage;
// The game's own CD image, opened on first use by openGameCdImage.
extern CdImage gameCdImage;
// Opens gameCdImage once per run (concurrent first calls wait for the first) from the folder
// set-up's image and cue paths; true when it holds a CD file system. Logs its track count.
bool openGameCdImage();
// Reads folder/name of the game's CD image.
bool readGameCdImageFile(const std::string& folder, const std::string& name, ByteBuffer& out);
// The data folder when it is a digital-store installation, else empty.
const std::string& getStoreInstallFolder();

// ---- Check of the game files (the game program and the launcher) ----
// One place the check reads files from: GameFilesSource (data/gameFilesSource.h).
struct FileCheckEntry {
    std::string stamp;
    uint32_t crc = 0;
    uint32_t size = 0;
};

struct FileCheckCache {
    std::string accepted; // kept for the launcher: read and written back unchanged
    std::map<std::string, FileCheckEntry> entries;
};

struct GameFilesReport {
    std::vector<std::string> unknown; // "NAME size 0xCRC" of files in no known edition
    std::vector<std::string> missing; // needed files that are absent
    int32_t filesRead = 0;            // files whose bytes were read (the others came from the cache)
    // The table lists only some files of a source's edition: files outside its game's rows are not
    // reported as unknown, only the files among its rows that are missing or differ from every row.
    bool editionUnlisted = false;
};

// The candidate files of a source: of its image folder in key order, or of its folder in byte order.
std::vector<std::string> listGameFileNames(const GameFilesSource& source, const KnownEditions& editions);
// Measures one file (from the cache when its stamp is unchanged) and reports it when it is in no
// known edition (when the table lists only some files of the source's edition, only a file that
// bears the name of a row of that game's lists).
void checkGameFile(const GameFilesSource& source, const std::string& name, FileCheckCache& cache, GameFilesReport& report,
                   const KnownEditions& editions);
// Adds the needed files of the source's edition that are not among the candidate names, and marks
// the report when the table lists only some files of that edition.
void findMissingGameFiles(const GameFilesSource& source, const std::vector<std::string>& names, GameFilesReport& report,
                          const KnownEditions& editions);
// The cache file: reading a missing, unreadable or oversized file leaves the cache as it was;
// writing goes through a temporary file renamed over the old one, so the old file stays whole
// until the new one is complete (false when it could not be written).
void readFileCheckCache(FileCheckCache& cache, const std::filesystem::path& path);
bool writeFileCheckCache(const FileCheckCache& cache, const std::filesystem::path& path);
// The table in use: the built-in one unless replaceKnownEditions installed another. The pointer
// keeps the table alive for whoever holds it (a check thread may outlive a replacement).
std::shared_ptr<const KnownEditions> getKnownEditions();
// Installs another table (tests, or rows loaded from elsewhere); null goes back to the built-in one.
void replaceKnownEditions(std::shared_ptr<const KnownEditions> editions);

// ---- Folders ----
// The data folder with a trailing separator; empty means the current directory.
extern std::string dataFolderPath;
// The saves folder ("/" at the end, relative to the current directory; empty: the current
// directory itself), set once by the folder set-up; the save files' names begin with it.
extern std::string savesFolder;
const char* getSavesFolder();
// The folder of custom backgrounds and sequences' sounds ("/" at the end; relative to the current
// directory), set once by the folder set-up.
extern std::string backgroundsFolder;
const char* getBackgroundsFolder();
// The folders of custom masks and of exports ("/" at the end; relative to the current directory),
// set once by the folder set-up.
const char* getMasksFolder();
const char* getExportsFolder();
// Whether the user game folder exists and is the current directory.
bool isUserFolderInUse();

// ---- Texture packs ----
// ".texture" ZIP files in the user-data folder holding high-resolution pictures and masks, one
// folder per game, indexed once over all packs (any thread; paths in any case, "\" or "/").
// Whether a pack holds the path; gives the pack file's last-write time when asked.
bool texturePackHasFile(const std::string& path, int64_t* lastWriteTime = nullptr);
// Appends every indexed path (in lower case) that starts with the prefix, in path order.
void listTexturePackFiles(const std::string& prefix, std::vector<std::string>& out);
// Reads an entry whole (stored or inflated).
bool readTexturePackFile(const std::string& path, ByteBuffer& out);
// The current game's folder inside the packs.
const char* getTexturePackGameFolder();

// Indexes the packs of one folder in place of the ones scanned before. The one-time scan calls it
// with the user-data folder; tests call it with their own folder, while nothing else reads.
void scanTexturePacksIn(const std::filesystem::path& folder);

// ---- Game constants ----
// The constants of the loaded game (DEFINES.OBR), sized by game detection.
extern std::vector<int16_t> CVars;
// Logical number of the constant at each position of CVars, ended by -1; chosen by game detection
// (null until then).
extern const int32_t* cvarIdTable;
// Fills CVars from the bytes of DEFINES.OBR: two bytes each, the first the high byte, as signed
// 16-bit values; the constants past the end are 0, and a lone last byte is a high byte over 0.
void setCVarsFromDefines(const uint8_t* bytes, size_t size);
// Number of CVars entries of a game (a GameId).
int cvarCountForGame(int game);
// The table of logical numbers of a game (a GameId).
const int32_t* cvarIdTableForGame(int game);

// ---- PAK archives and whole files ----
// Number of entries of NAME.PAK; 0 when it cannot be opened.
int getPakNumFiles(const char* name);
// Bytes that loadPak delivers for an entry; 0 when the archive cannot be opened, the method is
// unknown or the header cannot be used (as loadPak refuses it).
int getPakSize(const char* name, int index);
// A new malloc'd buffer with the entry's bytes (its size in *size when given); stored data that the
// end of the file cuts short reads as far as it goes, the rest 0, and compressed data decodes as
// far as it goes, the rest 0 (with a "[PAK]" line). An unknown method gives 4096 zero bytes of
// size 0 (with the method's warning). Null, with a "[PAK]" line, when the header is unreadable or
// states more bytes than the whole file.
uint8_t* loadPak(const char* name, int index, int* size = nullptr);
// An entry read from one open of its archive.
struct PakEntry {
    uint8_t* bytes = nullptr; // malloc'd; null when not loaded
    int size = 0;             // what getPakSize gives for the entry, also when it is not loaded
    bool readable = false;    // the archive opened and the entry's header can be used, as loadPak needs
};
// The entry's size and, when that is above 0 and below sizeLimit, its bytes as loadPak delivers
// them, from one open of NAME.PAK: for callers that look at the size before they load (a cache's
// budget). An entry of size 0 is not loaded; one of an unknown method logs loadPak's warning, unless
// sizeLimit is 0, which only measures.
PakEntry loadPakEntry(const char* name, int index, uint32_t sizeLimit = UINT32_MAX);
// Loads an entry into the caller's buffer of `capacity` bytes; false (with a log line) when it
// cannot be loaded or does not fit.
bool loadPakInto(const char* name, int index, void* destination, size_t capacity);
// loadPak, or the fatal end of the program when the entry cannot be loaded.
uint8_t* loadPakOrExit(const char* name, int index, int* size = nullptr);
// A whole file found through the file layer (name with extension); fatal when it cannot be read.
uint8_t* loadFile(const char* name, int* size = nullptr);
// Logs "[FILE] Error: <name>", says on the terminal which file and where, shows an error box and
// ends the process with exit code 1.
[[noreturn]] void fatalFileError(const char* name);
// The same end with its own words for the terminal: the reason and what to do.
[[noreturn]] void fatalFileErrorSaying(const char* name, const std::string& reason, const std::string& advice);

// ---- Launch options ----
extern std::string launchGame;     // lower case; empty when not given
extern std::string launchLanguage; // upper case; empty when not given

// ---- Text helpers ----
// Small text helpers shared by every reader of names and settings. Letter case is ASCII only (file
// names, keys and archive paths compare so, whatever the locale).

// Blanks and tabs: what separates words on a line of a setting or a cue sheet.
inline constexpr std::string_view kBlanks = " \t";
// Every space of the C locale: blanks, tabs, line ends, vertical tabs and form feeds.
inline constexpr std::string_view kSpaces = " \t\r\n\v\f";

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isSpace(char c) { return kSpaces.find(c) != std::string_view::npos; }

std::string toLowerAscii(std::string text);
std::string toUpperAscii(std::string text);
// Whether two texts are equal once both are upper-cased.
bool equalsNoCase(std::string_view a, std::string_view b);
// Whether text begins with prefix, letters compared without case.
bool startsWithNoCase(std::string_view text, std::string_view prefix);

// The text without any of `characters` at its start, at its end, or at both ends.
std::string_view trimStart(std::string_view text, std::string_view characters = kBlanks);
std::string_view trimEnd(std::string_view text, std::string_view characters = kBlanks);
std::string_view trimText(std::string_view text, std::string_view characters = kBlanks);

// ---- Checksums ----
// The standard CRC-32 (as in zlib and PNG), continued from `crc` (0 to start).
uint32_t crc32Update(uint32_t crc, const uint8_t* bytes, size_t count);

// ---- ZIP archives read whole (the launcher's update package) ----
struct ZipFileInfo {
    std::string name;      // as the archive spells it
    uint32_t unixMode = 0; // type and permission bits when a Unix system wrote the entry, else 0
    uint32_t size = 0;     // as recorded; an entry that does not inflate to it is not read
};
// The file entries of a ZIP archive (folders left out), in the order of their index paths; false
// (logged, and the reason in *why when asked) when it is no ZIP archive this reader can use or two
// entries share an index path.
bool listZipFiles(const std::filesystem::path& archive, std::vector<ZipFileInfo>& files, std::string* why = nullptr);
// Hands each file entry with its bytes to `take` in the same order; false at the first entry that
// cannot be read (logged, and the reason in *why when asked) or that `take` refuses.
bool readZipFiles(const std::filesystem::path& archive,
                  const std::function<bool(const ZipFileInfo& file, const ByteBuffer& bytes)>& take,
                  std::string* why = nullptr);

// ---- Text lines ----
// The one way a text file is cut into lines: a line ends at a line feed, which is not part of it,
// and neither is one carriage return at its end (so CR LF and LF files read alike). The text after
// the last line feed is a last line when it is not empty. A line may be of any length.

// The lines of a text, in order, as views into it (the text must outlive them).
std::vector<std::string_view> splitLines(std::string_view text);
// Whether a text holds something that ends a line or a text for some reader: a line feed,
// carriage return, vertical tab, form feed, NUL, the file, group and record separators, or the
// UTF-8 next-line, line and paragraph separators, or a byte 0x85 outside UTF-8 (a Latin-1 reader's
// next line). Such a text cannot be stored on one line. (A log line shows such a text through
// escapeControlCharacters, platform.h.)
bool holdsLineBreak(std::string_view text);
