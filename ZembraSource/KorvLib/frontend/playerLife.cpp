// Rumble for the player's hits, shots and death, the life watch that rumbles for drops no hit
// announced, and the infinite-life cheat.
#include "frontend/assists.h"
#include "frontend/frontend.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>

PlayerLifeWatch playerLifeWatch;
uint32_t lastPlayerHitTick = 0;
// Tells whether lastPlayerHitTick holds a real hit, since 0 is also a possible tick.
bool playerHitStamped = false;
// The life the cheat restores in the first three game ids: the highest seen since it came on, and
// at least the rule's floor.
int16_t infiniteLifeKept = 0;
bool infiniteLifeDeathAccepted = false;
// The third and fifth games use this pair instead: the variable being followed and the life it is
// put back to.
int16_t* infiniteLifeVar = nullptr;
int16_t infiniteLifeValue = 0;

namespace {

uint32_t clockNow() { return uint32_t(gameTimer); }

// With no camera target the target may be negative, and a negative actor must not match it.
bool isPlayer(int actor) { return actor >= 0 && actor == cameraTargetActor; }

void rumbleHit() { rumbleController(0.35f, 0.5f, 150); }
void rumbleDeath() { rumbleController(0.75f, 0.6f, 600); }

bool cheatOn() { return options.cheatsEnabled && options.infiniteLife; }

} // namespace

void rumbleOnHit(int actor) {
    if (!isPlayer(actor))
        return;
    lastPlayerHitTick = clockNow();
    playerHitStamped = true;
    rumbleHit();
}

void rumbleOnFire(int actor) {
    if (isPlayer(actor))
        rumbleController(0.2f, 0.45f, 80);
}

void rumbleOnDeath() { rumbleDeath(); }

// A hit stamped at tick 1000 counts up to and including 1060. If the clock is set back below the
// stamp, the unsigned difference wraps to a huge number and the hit no longer counts.
bool wasPlayerHitRecently() { return playerHitStamped && clockNow() - lastPlayerHitTick <= 60; }

// Makes the next watchPlayerLife only record the life, so that the jump to a loaded game's value
// does not rumble.
void resetLifeWatch() {
    playerLifeWatch.valid = false;
    playerHitStamped = false;
}

const PlayerLifeRule* getPlayerLifeRule() { return gameId >= VELD1 && gameId <= VELD2 ? &playerLifeRules[gameId] : nullptr; }

int16_t* getPlayerLifeVar() {
    if (!vars)
        return nullptr;
    int32_t index;
    if (const PlayerLifeRule* rule = getPlayerLifeRule())
        index = rule->varIndex;
    else if (gameId == VELD3 || gameId == ORVANE) {
        if (CVars.size() < 3)
            return nullptr;
        // These games keep the variable's number in a constant, so it can change during play.
        index = CVars[2];
    } else
        return nullptr;
    // varsSize is in bytes and each variable takes two.
    if (index < 0 || index >= varsSize / 2)
        return nullptr;
    return &vars[index];
}

void watchPlayerLife() {
    int16_t* life = getPlayerLifeVar();
    // A different variable makes the last value meaningless, so no drop is measured across the
    // change.
    if (life != playerLifeWatch.var) {
        if (life)
            std::printf("[LIFE] Player's life: vars[%d] = %d\n", int(life - vars), int(*life));
        playerLifeWatch.var = life;
        playerLifeWatch.valid = false;
    }
    if (!life)
        return;
    // From 12 to 0 rumbles as a death and from 12 to 7 as a hit. Once the life is at or below 0,
    // further drops stay silent.
    if (playerLifeWatch.valid && *life < playerLifeWatch.last && playerLifeWatch.last > 0) {
        if (*life <= 0)
            rumbleDeath();
        else if (!wasPlayerHitRecently()) // a stamped hit rumbled already
            rumbleHit();
    }
    playerLifeWatch.last = *life;
    playerLifeWatch.valid = true;
}

void applyInfiniteLife() {
    if (gameId == VELD3 || gameId == ORVANE) {
        int16_t* life = cheatOn() ? getPlayerLifeVar() : nullptr;
        if (!life) {
            infiniteLifeVar = nullptr;
            return;
        }
        if (life != infiniteLifeVar) {
            infiniteLifeVar = life;
            infiniteLifeValue = *life;
        } else if (*life < infiniteLifeValue && wasPlayerHitRecently()) {
            *life = infiniteLifeValue;
        } else {
            infiniteLifeValue = *life; // rises, and drops no hit caused (the scripts'), stay
        }
        return;
    }
    const PlayerLifeRule* rule = getPlayerLifeRule();
    int16_t* life = cheatOn() && rule ? getPlayerLifeVar() : nullptr;
    if (!life) {
        infiniteLifeKept = 0;
        infiniteLifeDeathAccepted = false;
        return;
    }
    // A life of 12 with a floor of 20 is raised to 20 at once, not only after a hit.
    infiniteLifeKept = std::max({infiniteLifeKept, rule->minimum, *life});
    if (*life > 0)
        infiniteLifeDeathAccepted = false;
    // An accepted death is left alone until the life is above 0 again; otherwise a first-game life
    // going from 0 to -1 would be restored.
    if (*life >= infiniteLifeKept || (infiniteLifeDeathAccepted && *life <= 0))
        return;
    // In the second game, with 50 kept, -5 is a drop of 55 and is restored, while -950 is a drop
    // of 1000 and stands. With a deathDrop of 0, only exactly 0 is a death.
    const bool death = rule->deathDrop > 0 ? infiniteLifeKept - *life >= rule->deathDrop : *life == 0;
    if (death)
        infiniteLifeDeathAccepted = true; // the story's deaths still happen
    else
        *life = infiniteLifeKept;
}
