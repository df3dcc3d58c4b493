// The sample opcodes of each game on an audio engine without a device: what plays, on which
// channel, looping or queued, at which volume; the samples at an animation frame; and the sample
// lists of sequences.
#include "lifeWorld.h"

#include "audio/audio.h"
#include "frontend/frontend.h"
#include "render/render.h"
#include "support/pakWriter.h"
#include "support/sampleBytes.h"
#include "support/soundProbe.h"
#include "world/life/lifeOpcodes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// Runs short scripts through the interpreter, one game at a time, and reads the outcome from the
// audio engine and the sample globals. Each world writes ten samples, numbered 0 to 9, into two
// archives in its own data folder, turns sound on and puts world object 3 in actor slot 0, whose
// script is then run. The table-driven tests build a fresh world per case, because the base world
// resets the sample state when it is built and when it goes. A result must therefore be checked
// while its world is still alive.
struct SoundWorld : LifeWorld {
    OfflineAudio audio;

    explicit SoundWorld(int game) : LifeWorld(game) {
        addActor(0, 3);
        soundOn = 1;
        PakWriter raw, wave;
        for (int i = 0; i < 10; ++i) {
            raw.addStored(rawTone(4000)); // long enough to still play during a test
            wave.addStored(waveBytes(4000, 8000));
        }
        folder.writePak("LISTSAMP", raw);
        folder.writePak("SAMPLES", wave);
        clearSampleEntryCache();
    }
    // Runs one script: the instructions, then the variable that shows they were all read.
};

int voices() { return OfflineAudio::voices(); }
int loopingVoices() { return OfflineAudio::loopingVoices(); }
float channelVolume(int channel) { return OfflineAudio::channelVoiceVolume(channel); }

// The same opcode is assembled differently from game to game: lit and var write an expression,
// word a plain value. SAMPLE, for example, takes an expression in games 0, 1 and 4 and a word in
// games 2 and 3, and game 4 adds a channel word.
TEST(LifeSoundOpcodes, EachGamesSampleOpcodesReachTheSamplePlayer) {
    struct Case {
        const char* what;
        // Cast to GameId by the world: 0 is the first game, 1 the spin-off, 2 the second, 3 the
        // third and 4 the fifth.
        int game;
        std::function<void(LifeAssembler&)> code;
        // Texts that must occur somewhere in the script's log. An empty list asks nothing of the
        // log, so such a case rests on its check and on the script reaching its end.
        std::vector<std::string> logParts;
        std::function<void()> check;
    };
    // Script variables start at zero, so var(2) names sample 0. A queued sample that is to loop
    // carries 0x4000 on top of its number, which is why sample 2 is expected as 0x4002.
    const Case cases[] = {
        {"first game: SAMPLE of an expression",
         0,
         [](LifeAssembler& a) { a.op(LM_SAMPLE).lit(4); },
         {"[MAIN] [SOUND] Sample 4 by object 0 (life 0)"},
         [] { EXPECT_EQ(lastSample, 4); }},
        {"spin-off: SAMPLE of an expression",
         1,
         [](LifeAssembler& a) { a.op(LM_SAMPLE).var(2); },
         {"[MAIN] [SOUND] Sample 0 by object 0 (life 0)"},
         [] { EXPECT_EQ(lastSample, 0); }},
        {"second game: SAMPLE of a word",
         2,
         [](LifeAssembler& a) { a.op(LM_SAMPLE).word(6); },
         {"[MAIN] [SOUND] Sample 6 by"},
         [] { EXPECT_EQ(lastSample, 6); }},
        {"third game: SAMPLE -1 stops every sample",
         3,
         [](LifeAssembler& a) { a.op(LM_SAMPLE).word(6).op(LM_REP_SAMPLE).word(7).word(0).op(LM_SAMPLE).word(-1); },
         {"[LIFE] [SOUND] Stop samples by object 0 (life 0)\n"},
         [] { EXPECT_TRUE(voices() == 0); }},
        {"second game: SAMPLE -1 plays nothing and stops nothing",
         2,
         [](LifeAssembler& a) { a.op(LM_SAMPLE).word(6).op(LM_SAMPLE).word(-1); },
         {},
         [] { EXPECT_EQ(voices(), 1); }},
        {"fifth game: SAMPLE on a channel at full volume",
         4,
         [](LifeAssembler& a) { a.op(LM_SAMPLE).lit(7).word(2); },
         {"[MAIN] [SOUND] Sample (channel 2) 7 by object 0"},
         [] {
             EXPECT_EQ(OfflineAudio::channelSampleNumber(2), 7);
             EXPECT_FALSE(OfflineAudio::channelLooping(2));
             // The instruction has no volume operand, so the channel must stand at exactly 1.0 and
             // no tolerance is allowed.
             EXPECT_EQ(channelVolume(2), 1.0f);
         }},
        {"first game: REP_SAMPLE of an expression, its word ignored",
         0,
         [](LifeAssembler& a) { a.op(LM_REP_SAMPLE).lit(3).word(99); },
         {"[MAIN] [SOUND] Looping sample 3 by"},
         [] {
             EXPECT_TRUE(OfflineAudio::loopAsked());
             EXPECT_EQ(loopingVoices(), 1);
         }},
        {"third game: REP_SAMPLE of a word",
         3,
         [](LifeAssembler& a) { a.op(LM_REP_SAMPLE).word(3).word(99); },
         {"[MAIN] [SOUND] Looping sample 3 by"},
         [] { EXPECT_EQ(OfflineAudio::loopingSample(), 3); }},
        {"fifth game: REP_SAMPLE loops on a channel",
         4,
         [](LifeAssembler& a) { a.op(LM_REP_SAMPLE).lit(3).word(5); },
         {"[MAIN] [SOUND] Looping sample (channel 5) 3 by"},
         [] {
             EXPECT_EQ(OfflineAudio::channelSampleNumber(5), 3);
             EXPECT_TRUE(OfflineAudio::channelLooping(5));
         }},
        {"spin-off: STOP_SAMPLE stops every sample",
         1,
         [](LifeAssembler& a) { a.op(LM_SAMPLE).lit(2).op(LM_STOP_SAMPLE); },
         {"[LIFE] [SOUND] Stop samples by object 0 (life 0)\n"},
         [] { EXPECT_TRUE(voices() == 0); }},
        {"fifth game: STOP_SAMPLE stops one channel",
         4,
         [](LifeAssembler& a) { a.op(LM_SAMPLE).lit(2).word(2).op(LM_SAMPLE).lit(3).word(3).op(LM_STOP_SAMPLE).word(2); },
         {"[LIFE] [SOUND] Stop channel 2 by object 0 (life 0)\n"},
         [] {
             // A channel without a sample reports -1. Channel 3 was started as well, to show that
             // the stop reaches one channel and leaves one of the two voices.
             EXPECT_EQ(OfflineAudio::channelSampleNumber(2), -1);
             EXPECT_EQ(OfflineAudio::channelSampleNumber(3), 3);
             EXPECT_EQ(voices(), 1);
         }},
        {"fifth game: SET_VOLUME_SAMPLE sets a channel's volume",
         4,
         [](LifeAssembler& a) { a.op(LM_SAMPLE).lit(2).word(2).op(LM_SET_VOLUME_SAMPLE).word(2).word(16384); },
         {"[LIFE] [SOUND] Volume 16384 on channel 2 by object 0 (life 0)\n"},
         [] { EXPECT_FLOAT_EQ(channelVolume(2), 16384 / 32767.0f); }},
        {"first game: SAMPLE_THEN stops the loops and queues the second",
         0,
         [](LifeAssembler& a) { a.op(LM_REP_SAMPLE).lit(5).word(0).op(LM_SAMPLE_THEN).lit(1).lit(2); },
         {"[MAIN] Sound: sample 1, then 2\n", "[LIFE] LM_SAMPLE_THEN\n"},
         [] {
             // Only the second sample waits in the queue; the first is started at once.
             EXPECT_EQ(queuedSample, 2);
             EXPECT_EQ(loopingVoices(), 0);
         }},
        {"spin-off: SAMPLE_THEN keeps the loops",
         1,
         [](LifeAssembler& a) { a.op(LM_REP_SAMPLE).word(5).word(0).op(LM_SAMPLE_THEN).lit(1).lit(2); },
         {"[MAIN] [SOUND] Sample 1 by", "[LIFE] LM_SAMPLE_THEN\n"},
         [] {
             EXPECT_EQ(queuedSample, 2);
             // Sample 5 must go on looping here, while the first game's case with the same samples
             // expects no loop left.
             EXPECT_EQ(loopingVoices(), 1);
         }},
        {"third game: SAMPLE_THEN plays the first again",
         3,
         [](LifeAssembler& a) { a.op(LM_SAMPLE).word(1).op(LM_SAMPLE_THEN).word(1).word(2); },
         {"[LIFE] LM_SAMPLE_THEN\n"},
         [] {
             EXPECT_EQ(queuedSample, 2);
             EXPECT_EQ(lastSample, 1);
             EXPECT_EQ(voices(), 1); // the first play was stopped
         }},
        {"fifth game: SAMPLE_THEN reads its four operands and does nothing",
         4,
         [](LifeAssembler& a) { a.op(LM_SAMPLE_THEN).lit(1).word(0).lit(2).word(0); },
         {},
         [] {
             EXPECT_EQ(queuedSample, -1);
             EXPECT_TRUE(voices() == 0);
         }},
        {"second game: SAMPLE_THEN_REPEAT queues a looping sample",
         2,
         [](LifeAssembler& a) { a.op(LM_SAMPLE_THEN_REPEAT).lit(1).lit(2); },
         {"[MAIN] Sound: sample 1, then 2 (looping)\n"},
         [] { EXPECT_EQ(queuedSample, 0x4002); }},
        {"fifth game: SAMPLE_THEN_REPEAT reads its four operands and does nothing",
         4,
         [](LifeAssembler& a) { a.op(LM_SAMPLE_THEN_REPEAT).lit(1).word(0).lit(2).word(0); },
         {},
         [] { EXPECT_EQ(queuedSample, -1); }},
        {"2D_ANIM_SAMPLE only logs",
         2,
         [](LifeAssembler& a) { a.op(LM_2D_ANIM_SAMPLE).lit(4).word(10).word(3); },
         {"[LIFE] LM_2D_ANIM_SAMPLE(sampleNumber 4, animNumber 10, frameNumber 3)\n"},
         [] { EXPECT_TRUE(voices() == 0); }},
        {"REP_SAMPLE_N_TIME does nothing",
         3,
         [](LifeAssembler& a) { a.op(LM_REP_SAMPLE_N_TIME); },
         {},
         [] { EXPECT_TRUE(voices() == 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundWorld world(c.game);
        const std::string log = world.runScript(c.code);
        // An operand read with the wrong width would shift the instructions after it. This also
        // covers operands without an audible effect, such as the word 99 of REP_SAMPLE.
        EXPECT_TRUE(world.ranToTheEnd()) << c.what << "\n" << log;
        for (const std::string& part : c.logParts)
            EXPECT_TRUE(contains(log, part)) << c.what << ": " << part << "\n" << log;
        c.check();
    }
}

// The script stays the same, sample 6 for animation 12 at frame 3, and the cases vary the actor.
// The sample plays when endFrame is set and both numbers match; the fifth game also wants the
// actor in the current room.
TEST(LifeSoundOpcodes, AnimSamplePlaysOnlyInTheStepThatEndsItsFrame) {
    struct Case {
        const char* what;
        int game;
        int16_t endFrame, anim, frame, room;
        bool plays;
    };
    const Case cases[] = {
        {"the frame ends", 0, 1, 12, 3, 0, true},           {"the frame runs on", 0, 0, 12, 3, 0, false},
        {"another frame ends", 2, 1, 12, 4, 0, false},      {"another animation", 3, 1, 13, 3, 0, false},
        {"fifth game, current room", 4, 1, 12, 3, 0, true}, {"fifth game, another room", 4, 1, 12, 3, 1, false},
    };
    for (const Case& c : cases) {
        SoundWorld world(c.game);
        // The base world does not set the current room, and the fifth game's cases depend on it:
        // an actor in room 0 is heard, one in room 1 is not.
        currentRoom = 0;
        Actor& actor = actors[0];
        actor.endFrame = c.endFrame, actor.anim = c.anim, actor.frame = c.frame, actor.room = c.room;
        const std::string log = world.runScript([&](LifeAssembler& a) {
            a.op(LM_ANIM_SAMPLE).lit(6);
            // The fifth game has a channel word between the sample and the animation. Without it,
            // 12 would be taken as the channel and the operands after it would shift by one.
            if (c.game == 4)
                a.word(1);
            a.word(12).word(3);
        });
        EXPECT_TRUE(world.ranToTheEnd()) << c.what;
        EXPECT_EQ(voices(), c.plays ? 1 : 0) << c.what << "\n" << log;
        if (c.plays) {
            EXPECT_TRUE(contains(log, c.game == 4 ? "Sample (channel 1) 6 by" : "Sample 6 by")) << c.what << "\n" << log;
        }
    }
}

// The distance is the sum of the absolute differences on the three axes, and the volume is 32767
// less that distance, over 32767. For 100, -200 and 300 the distance is 600, which gives 32167 /
// 32767.
TEST(LifeSoundOpcodes, TheFifthGamesAnimSampleIsQuieterFartherFromTheCamera) {
    struct Case {
        int dx, dy, dz;
        float volume;
    };
    // The volume does not fall steadily to the end: a distance of exactly 32767 gives 0, but 20000
    // + 12768 = 32768 is counted as 32000 and leaves 767, so the sample is faintly heard again.
    const Case cases[] = {
        {0, 0, 0, 1.0f},
        {100, -200, 300, (32767 - 600) / 32767.0f},
        {20000, -12767, 0, 0.0f},              // exactly 32767 away: silent
        {20000, 12768, 0, 767 / 32767.0f},     // farther: counted as 32000
        {32767, 32767, 32767, 767 / 32767.0f}, // each distance kept within 16 bits
    };
    for (const Case& c : cases) {
        SoundWorld world(4);
        currentRoom = 0;
        placeCamera(1000, -500, 2000);
        Actor& actor = actors[0];
        actor.endFrame = 1, actor.anim = 2, actor.frame = 0, actor.room = 0;
        // The clamp keeps the sum from wrapping in the cast: 1000 + 32767 = 33767 would become a
        // negative place on the other side of the camera. The y sum needs none, as its largest
        // value is -500 + 32767 = 32267.
        actor.worldX = int16_t(std::clamp(1000 + c.dx, -32768, 32767));
        actor.worldY = int16_t(-500 + c.dy);
        actor.worldZ = int16_t(std::clamp(2000 + c.dz, -32768, 32767));
        // Channel 4, animation 2 and frame 0 match the actor set up above, so the sample plays in
        // each case and the channel has a volume to read.
        world.runScript([](LifeAssembler& a) { a.op(LM_ANIM_SAMPLE).lit(6).word(4).word(2).word(0); });
        EXPECT_FLOAT_EQ(channelVolume(4), c.volume) << c.dx << " " << c.dy << " " << c.dz;
    }
}

TEST(LifeSoundOpcodes, DefSequenceSampleFillsTheTableOfTheFirstFourGames) {
    struct Case {
        const char* what;
        int game;
        int count;
        // The entries expected in the table, which holds thirty.
        int kept;
    };
    const Case cases[] = {
        {"two pairs", 1, 2, 2},
        {"none empties the table", 2, 0, 0},
        {"thirty fill it", 3, 30, 30},
        {"thirty-three keep the first thirty", 3, 33, 30},
    };
    for (const Case& c : cases) {
        SoundWorld world(c.game);
        // A count left over from before, to show that the opcode replaces the table and does not
        // add to it; with no pairs it must drop to 0.
        sequenceSoundCount = 5;
        const std::string log = world.runScript([&](LifeAssembler& a) {
            a.op(LM_DEF_SEQUENCE_SAMPLE).word(c.count);
            // Each pair is a frame and a sample. The first is negative to test the unsigned
            // reading, and pair i after it is 10 * i and 100 + i, so the last kept of thirty is
            // frame 290 with sample 129.
            for (int i = 0; i < c.count; ++i)
                a.word(i == 0 ? -2 : 10 * i).word(i == 0 ? -3 : 100 + i);
        });
        // With thirty-three pairs the three that do not fit must still be read, or the script
        // would go on in the middle of the list.
        EXPECT_TRUE(world.ranToTheEnd()) << c.what;
        EXPECT_EQ(sequenceSoundCount, c.kept) << c.what;
        if (c.kept > 0) {
            EXPECT_EQ(sequenceSounds[0].frame, 65534) << c.what; // words taken unsigned
            EXPECT_EQ(sequenceSounds[0].sample, 65533) << c.what;
            // This holds only when at least two pairs are kept, because entry 0 has the negative
            // values.
            EXPECT_EQ(sequenceSounds[c.kept - 1].frame, 10 * (c.kept - 1)) << c.what;
            EXPECT_EQ(sequenceSounds[c.kept - 1].sample, 100 + c.kept - 1) << c.what;
        }
        // The message must appear for the overfull list and be absent for the others. Its text
        // names 33, so another case above thirty would need its own text.
        EXPECT_EQ(contains(log, "[LIFE] DEF_SEQUENCE_SAMPLE in script 0: 33 samples, the first 30 kept\n"), c.count > 30)
            << c.what << "\n"
            << log;
    }
}

// One world serves all the scripts here, so each step starts from the list that the step before
// left. In this game the count is followed by one expression per sample, with no frames.
TEST(LifeSoundOpcodes, TheFifthGamesSequenceSamplesPlayOneAfterAnother) {
    SoundWorld world(4);
    world.runScript([](LifeAssembler& a) { a.op(LM_DEF_SEQUENCE_SAMPLE).word(3).lit(4).var(2).lit(6); });
    // The middle entry comes from variable 2, which is still zero.
    EXPECT_EQ(OfflineAudio::chainedList(), (std::vector<int32_t>{4, 0, 6}));
    EXPECT_FALSE(OfflineAudio::chainedLooping());
    EXPECT_TRUE(OfflineAudio::chainedActive());
    EXPECT_TRUE(OfflineAudio::chainedSoundPlaying());

    world.runScript([](LifeAssembler& a) { a.op(LM_REP_SEQUENCE_SAMPLE).word(2).lit(7).lit(8); });
    // The new list takes the place of the first one instead of being appended to it.
    EXPECT_EQ(OfflineAudio::chainedList(), (std::vector<int32_t>{7, 8}));
    EXPECT_TRUE(OfflineAudio::chainedLooping());

    world.runScript([](LifeAssembler& a) { a.op(LM_STOP_SEQUENCE_SAMPLE); });
    EXPECT_FALSE(OfflineAudio::chainedActive());
    EXPECT_TRUE(areSequenceSamplesFinished());

    // A negative count gives the same empty list as zero, and no expressions follow it in the
    // script.
    for (int count : {0, -4}) { // an empty list, played at once to its end
        world.runScript([&](LifeAssembler& a) { a.op(LM_DEF_SEQUENCE_SAMPLE).word(count); });
        EXPECT_TRUE(world.ranToTheEnd());
        EXPECT_TRUE(OfflineAudio::chainedList().empty());
        EXPECT_TRUE(areSequenceSamplesFinished()) << count;
    }
}

} // namespace
