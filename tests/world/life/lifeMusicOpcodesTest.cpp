// The music opcodes: what is requested now, what is queued for the game loop, the fade before a
// queued music, and the fifth game's extra words; the music players are recording ones.
#include "lifeWorld.h"

#include "audio/audio.h"
#include "support/soundProbe.h"
#include "world/life/lifeOpcodes.h"

#include <functional>

namespace {

// The music state is global, so it is set to -1, meaning nothing playing and nothing queued, both
// before and after each test. The recording players live as long as the world.
struct MusicWorld : LifeWorld {
    RecordingMusicPlayers players;

    explicit MusicWorld(int game) : LifeWorld(game) {
        addActor(0, 3);
        currentMusic = -1;
        queuedMusic = -1;
        musicFadeChrono = 0;
    }
    ~MusicWorld() {
        currentMusic = -1;
        queuedMusic = -1;
    }
};

TEST(LifeMusicOpcodes, EachOpcodePlaysQueuesOrStops) {
    struct Case {
        const char* what;
        int game;
        // Decides the path of NEXT_MUSIC and FADE_MUSIC: with -1 they play at once, with a music
        // number they queue.
        int currentBefore;
        std::function<void(LifeAssembler&)> code;
        const char* requested; // the music request logged, "" none
        // A current of -2 means that a fade is under way and the queued music waits for its end.
        int current, queued;
    };
    // The operands differ within a case where the choice of word matters: in the fifth game
    // NEXT_MUSIC 8, 5, 9 must queue 5, so reading the wrong word would show as 8 or 9. The line
    // break ending each expected request matters too, as it tells a plain request from one marked
    // "(repeated)": MUSIC_THEN_LOOP requests 7 without repeating and queues 8.
    const Case cases[] = {
        {"MUSIC", 3, -1, [](LifeAssembler& a) { a.op(LM_MUSIC).word(4); }, "[MUSIC] Music 4 requested\n", 4, -1},
        {"fifth game: MUSIC and its extra word", 4, -1, [](LifeAssembler& a) { a.op(LM_MUSIC).word(4).word(9); },
         "[MUSIC] Music 4 requested\n", 4, -1},
        {"NEXT_MUSIC without music plays at once", 2, -1, [](LifeAssembler& a) { a.op(LM_NEXT_MUSIC).word(5); },
         "[MUSIC] Music 5 requested\n", 5, -1},
        {"NEXT_MUSIC during a music queues", 2, 3, [](LifeAssembler& a) { a.op(LM_NEXT_MUSIC).word(5); }, "", 3, 5},
        {"fifth game: NEXT_MUSIC between its two extra words", 4, 3,
         [](LifeAssembler& a) { a.op(LM_NEXT_MUSIC).word(8).word(5).word(9); }, "", 3, 5},
        {"FADE_MUSIC without music plays at once", 1, -1, [](LifeAssembler& a) { a.op(LM_FADE_MUSIC).word(6); },
         "[MUSIC] Music 6 requested\n", 6, -1},
        {"FADE_MUSIC during a music fades and queues", 0, 3, [](LifeAssembler& a) { a.op(LM_FADE_MUSIC).word(6); }, "", -2, 6},
        {"fifth game: FADE_MUSIC between its extra words", 4, 3,
         [](LifeAssembler& a) { a.op(LM_FADE_MUSIC).word(8).word(6).word(9); }, "", -2, 6},
        {"MUSIC_AND_LOOP", 4, -1, [](LifeAssembler& a) { a.op(LM_MUSIC_AND_LOOP).word(7).word(1); },
         "[MUSIC] Music 7 requested (repeated)\n", 7, -1},
        {"MUSIC_THEN", 3, -1, [](LifeAssembler& a) { a.op(LM_MUSIC_THEN).word(7).word(8).word(1); },
         "[MUSIC] Music 7 requested\n", 7, 8},
        {"MUSIC_THEN_LOOP", 2, -1, [](LifeAssembler& a) { a.op(LM_MUSIC_THEN_LOOP).word(7).word(8).word(1); },
         "[MUSIC] Music 7 requested\n", 7, 8},
        {"START_FADE_IN_MUSIC", 3, -1,
         [](LifeAssembler& a) { a.op(LM_START_FADE_IN_MUSIC).word(2).word(1).word(1).word(1).word(1); },
         "[MUSIC] Music 2 requested\n", 2, -1},
        {"START_FADE_IN_MUSIC_THEN", 3, -1,
         [](LifeAssembler& a) { a.op(LM_START_FADE_IN_MUSIC_THEN).word(2).word(1).word(1).word(1).word(1).word(9); },
         "[MUSIC] Music 2 requested\n", 2, 9},
        {"START_FADE_IN_MUSIC_LOOP", 4, -1,
         [](LifeAssembler& a) { a.op(LM_START_FADE_IN_MUSIC_LOOP).word(2).word(1).word(1).word(1).word(1); },
         "[MUSIC] Music 2 requested (repeated)\n", 2, -1},
        {"FADE_OUT_MUSIC_STOP", 3, 4, [](LifeAssembler& a) { a.op(LM_FADE_OUT_MUSIC_STOP).word(1).word(1); }, "", -1, -1},
        {"FADE_IN_MUSIC, SET_MUSIC_VOLUME and MUSIC_ALTER_TEMPO change nothing", 3, 4,
         [](LifeAssembler& a) {
             // These three take 3, 2 and 2 words. Having no effect still means skipping exactly
             // that many, or the next opcode would be read from an operand.
             a.op(LM_FADE_IN_MUSIC).word(1).word(2).word(3);
             a.op(LM_SET_MUSIC_VOLUME).word(1).word(2);
             a.op(LM_MUSIC_ALTER_TEMPO).word(1).word(2);
         },
         "", 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicWorld world(c.game);
        // Set after the world is built, since its constructor puts -1 here.
        currentMusic = int16_t(c.currentBefore);
        // A clock other than 0 tells a fade stamped by the opcode from the 0 that the constructor
        // left in musicFadeChrono.
        setGameClock(500);
        const std::string log = world.runScript(c.code);
        EXPECT_TRUE(world.ranToTheEnd()) << log;
        // With no request expected, the log must not mention one at all, which also catches a
        // music that is queued and started at the same time.
        if (*c.requested) {
            EXPECT_TRUE(contains(log, c.requested)) << log;
        } else {
            EXPECT_FALSE(contains(log, "requested")) << log;
        }
        EXPECT_EQ(currentMusic, c.current);
        EXPECT_EQ(queuedMusic, c.queued);
        if (c.current == -2) {
            EXPECT_EQ(musicFadeChrono, 500); // the game loop starts the queued music 180 ticks later
        }
    }
}

TEST(LifeMusicOpcodes, FadeOutMusicStopStopsThePlayers) {
    MusicWorld world(4);
    currentMusic = 4;
    // The list is static and shared by all tests, so calls recorded earlier would break the exact
    // comparison below.
    RecordingMusicPlayers::calls.clear();
    world.runScript([](LifeAssembler& a) { a.op(LM_FADE_OUT_MUSIC_STOP).word(1).word(1); });
    // Each of the three players is stopped once, in this order, whichever one was playing; a
    // change of order in the stopping code fails here.
    EXPECT_EQ(RecordingMusicPlayers::calls, (std::vector<std::string>{"adlib stop", "cd stop", "midi stop"}));
    EXPECT_EQ(currentMusic, -1);
}

} // namespace
