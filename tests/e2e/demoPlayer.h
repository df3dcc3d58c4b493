// The player of the demo data set, in-process: the first game's start routine from the title, a new
// game with the left hero, the opening skipped, then play: the hero turns, runs and walks through
// the door into the second room, takes the lantern it walks into, opens the inventory, saves in a
// slot through the pause menu, walks back through the door and loads the slot again. The keys are
// set frame by frame on the main side of the frame hand-over, from what the game shows.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct Actor;

// What a save must bring back: where the game is, the hero's place, the lantern, the inventory,
// the variables and the game's constants.
struct GameState {
    int floor = -1, room = -1, camera = -1;
    int heroRoom = -1, heroX = 0, heroY = 0, heroZ = 0, heroBeta = 0;
    int lanternFlags = 0, inHand = -1;
    std::vector<int16_t> inventory, vars, constants;
    bool operator==(const GameState&) const = default;
};
GameState captureGameState();
std::ostream& operator<<(std::ostream& out, const GameState& state);

struct DemoScript {
    enum Phase {
        title,
        menu,
        heroChoice,
        heroText,
        opening,
        play,
        turnLeft,
        turnRight,
        run,
        walk,
        secondRoom,
        found,
        inventory,
        save,
        walkBack,
        load,
        loaded,
        done
    };
    static const char* phaseName(Phase phase);

    int slot = 2;             // the save slot, chosen on the slot screen with the down key
    Phase lastPhase = done;   // the play ends when this phase is over
    int waitLimit = 400;      // frames a phase waits for the game to show it
    int menuFrames = 24;      // frames before Enter on the menu screens (half on the title)
    int firstRoomFrames = 21; // frames in the first room before the hero moves
    bool rightHero = false;   // the right hero is chosen instead of the left
    Phase phase = title;
    Phase endedIn = done; // the phase the play ended in
    int inPhase = 0;      // frames spent in the phase
    int waited = 0;       // frames spent waiting for phases to begin
    int captureAt = -1;   // set for the frame whose picture is kept: an index of DemoRun::pictures, or
                          // kSlotScreenCapture
    static constexpr int kSlotScreenCapture = -2;
    // What was seen.
    bool sawRunAnimation = false, sawWalkAnimation = false, sawTurnAnimation = false;
    int betaAfterTurns = -1, heroRoomAtDoor = -1, stepsBack = 0;
    bool lanternHeldSeen = false;
    bool lookedAt = false; // the lantern's words shown once it was looked at in the inventory
    // Frames on the way to the lantern in which the hero was drawn whole enough to be seen, or not.
    int heroSeenFrames = 0, heroUnseenFrames = 0;
    std::string heroFirstUnseen;
    GameState whenSaved, afterWalkingBack, whenLoaded;
    std::string timedOut;

    // Sets the keys for the next frame; returns its ticks (0: the play is over, quit).
    int step();

private:
    static constexpr int kHeroSeenWidth = 8, kHeroSeenHeight = 40; // screen pixels
    const Actor* hero() const;
    void watchHero();
    void next(Phase p);
    void stop();
    bool pressAt(int at, uint8_t k);
    struct Press {
        int at;            // frame of the phase
        uint8_t key, joyD; // held for two frames
    };
    bool pressesDone(const std::vector<Press>& presses);
    std::vector<Press> slotPresses(int pauseEntry) const;
    void waitFor(const char* what);
    bool giveUp(int limit, const char* what);
};

// Copies the demo's archives into a folder.
void copyDemoData(const std::filesystem::path& folder);

struct DemoRun {
    std::string log;
    int frames = 0;
    // RGBA 320 x 200, top row first: the first room, the lantern's found screen and the inventory (the second
    // demo: the menu, the first room, the second room, the load drum and the chaser by the hero).
    static constexpr int kPictureCount = 5;
    std::vector<uint8_t> pictures[kPictureCount];
    // The save slot screen as it was sent to the background: 320 x 200 palette indices. (The post
    // effects are on by then: the drawn frame does not reach the picture read back.)
    std::vector<uint8_t> slotScreen;
};

// Plays the demo in the data folder set for it from the program's start until the script ends,
// drawing on offscreen OpenGL; with captureLog the log lines it wrote are returned, else they go
// to standard output as they are written. Saves go to "Saves/" in the current folder.
DemoRun playDemo(DemoScript& script, bool captureLog = true);
// The same for any start routine and player: `step` sets the keys of each next frame and returns its
// ticks (0: quit); the frame in which *captureAt holds an index of DemoRun::pictures is kept; the
// program's post effects come on once `effectsOn` says so.
DemoRun playRoutine(std::function<int()> step, const int* captureAt, std::function<bool()> effectsOn, void (*startRoutine)(),
                    bool captureLog = true);
