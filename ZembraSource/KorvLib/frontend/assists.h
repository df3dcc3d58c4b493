// The controller assists' own state: the player's life watch and the cheat that keeps it, and the
// modern stick's record. The face (frontend.h) lists the calls of the game loop.
#pragma once
#include <cstdint>

struct Actor;

// The life variable of games 0 to 2 and how the infinite-life cheat treats it.
struct PlayerLifeRule {
    int32_t varIndex;
    int16_t minimum;   // the life is kept at least this high
    int16_t deathDrop; // a drop this far below the kept value is a death; 0 or less: a life of exactly 0
};
extern const PlayerLifeRule playerLifeRules[3];

// The rule of the current game (games 0, 1, 2), or null.
const PlayerLifeRule* getPlayerLifeRule();
// The player's life variable in vars, or null when there is none to read.
int16_t* getPlayerLifeVar();
bool wasPlayerHitRecently();

struct PlayerLifeWatch {
    int16_t* var = nullptr;
    int16_t last = 0;
    bool valid = false;
};
extern PlayerLifeWatch playerLifeWatch;
extern uint32_t lastPlayerHitTick;
extern bool playerHitStamped;
extern int16_t infiniteLifeKept;
extern bool infiniteLifeDeathAccepted;
extern int16_t* infiniteLifeVar;
extern int16_t infiniteLifeValue;

struct ModernStick {
    bool applied = false; // this pass
    int32_t actor = -1;   // the actor steered
    int32_t target = 0;   // direction 0..1023
    bool walking = false;
    bool hasTarget = false;
    int32_t cameraKey = 0;
    bool hold = false;
    float heldAngle = 0;
    uint32_t turnTick = 0;
};
extern ModernStick modernStick;

// The world direction (0..1023) whose screen image points most nearly along the stick; false when
// no direction can be seen on screen.
bool pickStickDirection(const Actor& actor, float stickX, float stickY, int32_t* direction);
// The cosine between a direction's screen image from the actor and the stick; false when it
// cannot be seen.
bool projectDirectionToScreen(const Actor& actor, int32_t direction, float stickX, float stickY, float* score);
