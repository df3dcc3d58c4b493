// The body transform: the integer turns against an independent python3 reference, the skeleton
// pose of a small body, and bodies that must not be drawn.
#include "render/bodyTransform.h"
#include "render/cameras.h"
#include "render/render.h"

#include "data/data.h"
#include "world/world.h"

#include "support/logCapture.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace {

void useCamera(int alpha, int beta, int gamma) {
    orientCamera(alpha, beta, gamma);
    placeCamera(0, 0, 0);
    setProjectionParameters(160, 100, 1000, 300, 300);
}

TEST(BodyTransform, IntegerTurnsAgreeWithPythonReference) {
    std::mt19937 random(23);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto angle = [&] { return between(0, 3) == 0 ? 0 : between(-2048, 2048); };
    ScratchFolder scratch;
    std::ofstream cases(scratch.file("cases.txt"));
    for (int i = 0; i < 1024; ++i)
        cases << cameraSine(i) << (i == 1023 ? "\n" : " ");
    std::vector<std::array<float, 3>> ours;
    char line[160];
    for (int i = 0; i < 4000; ++i) {
        const int a = angle(), b = angle(), g = angle();
        if (i % 2 == 0) {
            BodyPoint p{int16_t(between(-32768, 32767)), int16_t(between(-32768, 32767)), int16_t(between(-32768, 32767))};
            std::snprintf(line, sizeof line, "P %d %d %d %d %d %d\n", p.x, p.y, p.z, a, b, g);
            rotatePoints(&p, 1, a, b, g);
            ours.push_back({float(p.x), float(p.y), float(p.z)});
        } else {
            // Quarter steps are exact in both a float and a decimal, so both sides truncate the same.
            float v[3] = {between(-80000, 80000) / 4.0f, between(-80000, 80000) / 4.0f, between(-80000, 80000) / 4.0f};
            std::snprintf(line, sizeof line, "C %.2f %.2f %.2f %d %d %d\n", v[0], v[1], v[2], a, b, g);
            orientCamera(a, b, g);
            rotateByCamera(&v[0], &v[1], &v[2]);
            ours.push_back({v[0], v[1], v[2]});
        }
        cases << line;
    }
    cases.close();
    std::istringstream theirs(commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/bodyTurns.py") + " < " +
                                            shellQuoted(scratch.file("cases.txt"))));
    int mismatches = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        long x = 0, y = 0, z = 0;
        ASSERT_TRUE(theirs >> x >> y >> z) << "reference stopped at case " << i;
        if (float(x) != ours[i][0] || float(y) != ours[i][1] || float(z) != ours[i][2])
            ADD_FAILURE() << "case " << i << ": ours " << ours[i][0] << " " << ours[i][1] << " " << ours[i][2] << ", reference "
                          << x << " " << y << " " << z;
        if (float(x) != ours[i][0] || float(y) != ours[i][1] || float(z) != ours[i][2])
            if (++mismatches > 10)
                break;
    }
}

// A root bone of two points and a child bone of one point hanging from point 1.
Body twoBoneBody(int16_t childBeta) {
    Body body;
    body.flags = 2;
    body.points = {{0, 0, 0}, {0, -200, 0}, {0, 0, 100}};
    BodyBone root;
    root.firstPoint = 0, root.pointCount = 2, root.pivotPoint = 0, root.parentBone = 255, root.boneNumber = 0;
    BodyBone child;
    child.firstPoint = 2, child.pointCount = 1, child.pivotPoint = 1, child.parentBone = 0, child.boneNumber = 1;
    child.transform[1] = childBeta;
    body.bones = {root, child};
    body.boneOrder = {0, 1};
    linkBoneChildren(body);
    return body;
}

TEST(BodyTransform, TwoBoneSkeletonTurnsTheChildWithItsParentThenHangsItFromItsPivot) {
    useCamera(0, 0, 0);
    struct Case {
        int objectBeta;
        BodyPoint tip;
        int32_t box[4];
    } const cases[] = {
        {0, {-100, -200, 0}, {130, 40, 160, 100}},   // the child alone turns a quarter: z becomes -x
        {256, {0, -200, -100}, {160, 33, 160, 100}}, // the object's quarter turns the child too
    };
    for (const Case& c : cases) {
        Body body = twoBoneBody(256);
        prepareBodyTransform(0, 0, 0, 0, c.objectBeta, 0, &body);
        ASSERT_EQ(transformedPointCount, 3);
        EXPECT_EQ(transformedPoints[1].y, -200);
        EXPECT_EQ(transformedPoints[2].x, c.tip.x) << c.objectBeta;
        EXPECT_EQ(transformedPoints[2].y, c.tip.y) << c.objectBeta;
        EXPECT_EQ(transformedPoints[2].z, c.tip.z) << c.objectBeta;
        EXPECT_EQ(body.bones[0].transform[1], c.objectBeta); // the object's angles go to the root record
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(lastDrawnBox[k], c.box[k]) << c.objectBeta << " side " << k;
    }
}

TEST(BodyTransform, LongFormBonesMoveThenTurnByTheirOwnRotationAndTheObjectLast) {
    useCamera(0, 0, 0);
    struct Case {
        int objectBeta;
        BodyPoint root, tip;
    } const cases[] = {
        {0, {0, 0, 50}, {-100, 0, 8}}, // bone 0 keeps still whatever its rotation says
        {256, {-50, 0, 0}, {-8, 0, -100}},
    };
    for (const Case& c : cases) {
        Body body;
        body.flags = 2 | 8;
        body.points = {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}};
        BodyBone root, tip;
        root.firstPoint = 0, root.pointCount = 2, root.pivotPoint = 0, root.boneNumber = 0;
        tip.firstPoint = 2, tip.pointCount = 1, tip.pivotPoint = 0, tip.boneNumber = 1, tip.transformKind = 1;
        tip.transform[0] = 10;
        for (BodyBone* bone : {&root, &tip}) {
            bone->hasExtraRotation = 1;
            bone->extraRotation[1] = 256;
        }
        body.bones = {root, tip};
        body.boneOrder = {0, 1};
        linkBoneChildren(body);
        prepareBodyTransform(0, 0, 0, 0, c.objectBeta, 0, &body);
        ASSERT_EQ(transformedPointCount, 3);
        EXPECT_EQ(transformedPoints[1].x, c.root.x) << c.objectBeta;
        EXPECT_EQ(transformedPoints[1].z, c.root.z) << c.objectBeta;
        EXPECT_EQ(transformedPoints[2].x, c.tip.x) << c.objectBeta;
        EXPECT_EQ(transformedPoints[2].z, c.tip.z) << c.objectBeta;
    }
}

TEST(BodyTransform, ScaleAboutTheLowestPointAndSelfParentsStayStill) {
    useCamera(0, 0, 0);
    Body body = twoBoneBody(0);
    BodyBone selfParent = body.bones[1];
    selfParent.firstPoint = 2, selfParent.pointCount = 1, selfParent.parentBone = 1, selfParent.boneNumber = 1;
    body.bones.push_back(selfParent);
    body.bones[1].transform[1] = 256;
    body.boneOrder = {0, 1, 2};
    linkBoneChildren(body);
    // y doubled about the smallest y, that of point 2 once it hangs twice from its pivot.
    const float scale[6] = {1, 2, 1, 0, 1, 0};
    setBodyScale(scale);
    prepareBodyTransform(0, 0, 0, 0, 0, 0, &body);
    const float unchanged[6] = {1, 1, 1, 0, 0, 0};
    setBodyScale(unchanged);
    ASSERT_EQ(transformedPointCount, 3);
    EXPECT_EQ(transformedPoints[0].y, 400);
    EXPECT_EQ(transformedPoints[1].y, 0);
    // Point 2 is moved by its pivot twice (two records hold it) and turned once, not by the record
    // whose parent is itself.
    EXPECT_EQ(transformedPoints[2].x, -100);
    EXPECT_EQ(transformedPoints[2].y, -400);
}

// A body of one pivot point (0) and one point (0, 0, 100) per bone record after the first; bone
// records given as {number, parent}, the bone order their storage order.
Body boneChain(const std::vector<std::pair<int, int>>& records) {
    Body body;
    body.flags = 2;
    body.points.push_back({0, 0, 0});
    for (size_t r = 0; r < records.size(); ++r) {
        BodyBone bone;
        bone.firstPoint = int16_t(r == 0 ? 0 : body.points.size());
        bone.pointCount = 1;
        bone.pivotPoint = 0;
        bone.boneNumber = uint8_t(records[r].first);
        bone.parentBone = uint8_t(records[r].second);
        if (r > 0)
            body.points.push_back({0, 0, 100});
        body.bones.push_back(bone);
        body.boneOrder.push_back(int16_t(r));
    }
    linkBoneChildren(body);
    return body;
}

// The turns each record gets, by a plain search of the walk's links: from every turning record,
// each record it reaches (a later record within the window of bone count - number records from the
// turning one, whose parent is that one's number and not its own) turns once, however many ways
// lead to it.
std::vector<int> turnsByReach(const Body& body, const std::vector<bool>& turning) {
    const int count = int(body.bones.size());
    std::vector<int> turns(size_t(count), 0);
    for (int from = 0; from < count; ++from) {
        if (!turning[size_t(from)])
            continue;
        std::vector<bool> reached(size_t(count), false);
        std::vector<int> open = {from};
        reached[size_t(from)] = true;
        while (!open.empty()) {
            const int r = open.back();
            open.pop_back();
            const int number = body.bones[size_t(r)].boneNumber;
            for (int j = r + 1; j < std::min(count, r + std::max(0, count - number)); ++j) {
                const BodyBone& b = body.bones[size_t(j)];
                if (!reached[size_t(j)] && b.parentBone == number && b.parentBone != b.boneNumber)
                    reached[size_t(j)] = true, open.push_back(j);
            }
        }
        for (int j = 0; j < count; ++j)
            turns[size_t(j)] += reached[size_t(j)];
    }
    return turns;
}

TEST(BodyTransform, EachWalkTurnsABoneOnceEvenWhenBoneNumbersRepeat) {
    useCamera(0, 0, 0);
    // Bone numbers that repeat: 1, then "2 under 1" and "1 under 2" in turn, so that every record
    // hangs from all the records before it of the other number.
    std::vector<std::pair<int, int>> repeated = {{1, 255}};
    for (int r = 1; r < 30; ++r)
        repeated.push_back(r % 2 ? std::pair{2, 1} : std::pair{1, 2});
    // A proper tree of 40 bones, each numbered by its record and hanging from an earlier one.
    std::vector<std::pair<int, int>> tree = {{0, 255}};
    std::mt19937 random(7);
    for (int r = 1; r < 40; ++r)
        tree.push_back({r, std::uniform_int_distribution<int>(0, r - 1)(random)});
    // Damaged links: parents that no record carries, records that name themselves, a loop of three
    // numbers, and a chain of as many records as there are bone numbers, every one turning.
    const std::vector<std::pair<int, int>> strayParents = {{0, 255}, {1, 200}, {2, 1}, {3, 77}, {4, 2}, {5, 3}};
    const std::vector<std::pair<int, int>> ownParents = {{0, 255}, {1, 1}, {2, 0}, {2, 2}, {3, 2}, {3, 3}, {4, 3}};
    const std::vector<std::pair<int, int>> loop = {{1, 3}, {2, 1}, {3, 2}, {1, 3}, {2, 1}, {3, 2}, {1, 3}, {2, 1}};
    std::vector<std::pair<int, int>> longChain = {{0, 255}};
    std::vector<int> everyRecord;
    for (int r = 1; r < bodyBoneCapacity; ++r) {
        longChain.push_back({r, r - 1});
        everyRecord.push_back(r);
    }
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> records;
        std::vector<int> turningRecords; // besides the first, which carries the object's angles
        int logLines; // over two transforms
    } const cases[] = {
        {"repeated numbers", repeated, {}, 1},
        // The same records: the same body, already reported.
        {"repeated numbers, three records turning", repeated, {3, 10, 27}, 0},
        {"proper tree", tree, {}, 0},
        {"proper tree, some bones turning", tree, {1, 2, 5, 9, 17, 30}, 0},
        {"parents no record carries", strayParents, {1, 3}, 0},
        {"records naming themselves", ownParents, {1, 3, 5}, 1},
        {"loop of numbers", loop, {2, 4}, 1},
        {"chain of 256 records, all turning", longChain, everyRecord, 0},
    };
    BodyPoint once = {0, 0, 100};
    for (const Case& c : cases) {
        Body body = boneChain(c.records);
        std::vector<bool> turning(c.records.size(), false);
        turning[0] = true;
        for (int r : c.turningRecords) {
            body.bones[size_t(r)].transform[1] = 256;
            turning[size_t(r)] = true;
        }
        const std::string log = captureLog([&] {
            prepareBodyTransform(0, 0, 0, 0, 256, 0, &body);
            prepareBodyTransform(0, 0, 0, 0, 256, 0, &body);
        });
        EXPECT_EQ(countOf(log, "[RNDR] Bone numbers repeat"), c.logLines) << c.name << ": " << log;
        // The links read with the body: each record at most once, whatever its parent names.
        EXPECT_LE(body.boneChildRecords.size(), body.bones.size()) << c.name;
        const std::vector<int> turns = turnsByReach(body, turning);
        // The work of the walks: at most every record once per turning record.
        int64_t turnsByWalks = 0;
        for (size_t r = 0; r < turns.size(); ++r)
            turnsByWalks += turns[r] - (turning[r] ? 1 : 0);
        EXPECT_EQ(childBoneTurns, turnsByWalks) << c.name;
        for (size_t r = 1; r < c.records.size(); ++r) {
            BodyPoint expected = once;
            for (int t = 0; t < turns[r]; ++t)
                rotatePoints(&expected, 1, 0, 256, 0);
            const BodyPoint& p = transformedPoints[body.bones[r].firstPoint];
            EXPECT_TRUE(p.x == expected.x && p.y == expected.y && p.z == expected.z)
                << c.name << ": record " << r << " turned " << turns[r] << " times should be at " << expected.x << ","
                << expected.y << "," << expected.z << ", is at " << p.x << "," << p.y << "," << p.z;
        }
    }
}

// The skeleton pose as the games' walk gives it, written out plainly: in the bone order, a rotation
// turns the bone's points and then, recursively, those of every record below it (a later record
// among the bone count - number records from it that names its number as its parent); a translation
// adds its values, a zoom scales; then every bone hangs from its pivot, in storage order.
std::vector<BodyPoint> poseByRecursiveWalk(const Body& body) {
    std::vector<BodyPoint> points = body.points;
    const int count = int(body.bones.size());
    const auto turnBone = [&](const BodyBone& bone, const int16_t* w) {
        rotatePoints(&points[size_t(bone.firstPoint)], bone.pointCount, w[0], w[1], w[2]);
    };
    const std::function<void(int, const int16_t*)> turnBelow = [&](int record, const int16_t* w) {
        const int number = body.bones[size_t(record)].boneNumber;
        for (int j = record + 1; j < std::min(count, record + std::max(0, count - number)); ++j) {
            const BodyBone& child = body.bones[size_t(j)];
            if (child.parentBone == number && child.boneNumber != number) {
                turnBone(child, w);
                turnBelow(j, w);
            }
        }
    };
    for (int16_t record : body.boneOrder) {
        const BodyBone& bone = body.bones[size_t(record)];
        const int16_t* w = bone.transform;
        if (!w[0] && !w[1] && !w[2])
            continue;
        for (int i = bone.firstPoint; bone.transformKind != 0 && i < bone.firstPoint + bone.pointCount; ++i) {
            int16_t* c[3] = {&points[size_t(i)].x, &points[size_t(i)].y, &points[size_t(i)].z};
            for (int axis = 0; axis < 3; ++axis)
                *c[axis] = int16_t(bone.transformKind == 1 ? *c[axis] + w[axis] : (w[axis] + 256) * *c[axis] / 256);
        }
        if (bone.transformKind == 0) {
            turnBone(bone, w);
            turnBelow(record, w);
        }
    }
    for (const BodyBone& bone : body.bones)
        for (int i = bone.firstPoint; i < bone.firstPoint + bone.pointCount; ++i) {
            points[size_t(i)].x = int16_t(points[size_t(i)].x + points[size_t(bone.pivotPoint)].x);
            points[size_t(i)].y = int16_t(points[size_t(i)].y + points[size_t(bone.pivotPoint)].y);
            points[size_t(i)].z = int16_t(points[size_t(i)].z + points[size_t(bone.pivotPoint)].z);
        }
    return points;
}

TEST(BodyTransform, BodiesShapedAsTheGamesArePosedAsByTheRecursiveWalk) {
    useCamera(0, 0, 0);
    std::mt19937 random(31);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Bones numbered by their record, each below an earlier one, two or three points each, in
    // storage order or another bone order; most turn, by their own angles, some move or zoom.
    for (int bones : {2, 12, 40, 100, 256}) {
        Body body;
        body.flags = 2;
        for (int r = 0; r < bones; ++r) {
            BodyBone bone;
            bone.firstPoint = int16_t(body.points.size());
            bone.pointCount = int16_t(between(2, 3));
            for (int k = 0; k < bone.pointCount; ++k)
                body.points.push_back({int16_t(between(-200, 200)), int16_t(between(-200, 200)), int16_t(between(-200, 200))});
            bone.boneNumber = uint8_t(r);
            bone.parentBone = uint8_t(r == 0 ? 255 : between(std::max(0, r - 5), r - 1));
            bone.pivotPoint = int16_t(r == 0 ? 0 : between(0, bone.firstPoint - 1));
            const int kind = between(0, 9);
            bone.transformKind = int16_t(kind < 8 ? 0 : kind - 7);
            for (int16_t& v : bone.transform)
                v = int16_t(between(0, 2) ? between(-300, 300) / (bone.transformKind ? 10 : 1) : 0);
            body.bones.push_back(bone);
            body.boneOrder.push_back(int16_t(r));
        }
        if (bones % 2 == 0)
            std::shuffle(body.boneOrder.begin() + 1, body.boneOrder.end(), random);
        linkBoneChildren(body);
        const std::string log = captureLog([&] { prepareBodyTransform(0, 0, 0, 40, -120, 300, &body); });
        EXPECT_EQ(log, "") << bones;
        ASSERT_EQ(transformedPointCount, int(body.points.size())) << bones;
        const std::vector<BodyPoint> expected = poseByRecursiveWalk(body);
        int mismatches = 0;
        for (size_t i = 0; i < expected.size() && mismatches < 5; ++i) {
            const BodyPoint& p = transformedPoints[i];
            if (p.x != expected[i].x || p.y != expected[i].y || p.z != expected[i].z)
                ++mismatches, ADD_FAILURE() << bones << " bones, point " << i << ": " << p.x << "," << p.y << "," << p.z
                                            << " should be " << expected[i].x << "," << expected[i].y << "," << expected[i].z;
        }
    }
}

TEST(BodyTransform, CoordinatesPastSixteenBitsWrapAsTheGamesStoredThem) {
    useCamera(0, 0, 0);
    struct Case {
        const char* name;
        int objectX;
        float scaleX, scaleY;
        int16_t posedX, posedY;
        float cameraX;
    } const cases[] = {
        {"far object", 33640, 1, 1, 0, -200, 33640 - 65536},
        {"far object the other way", -40000, 1, 1, 0, -200, 65536 - 40000},
        {"scaled past", 0, 1, 200, 0, -40000 + 65536, notDrawable}, // now above the highest drawn height
        {"scaled past 32 bits", 0, 1, 5e7f, 0, 7168, 0}, // -10^10 is -152588 x 65536 + 7168
        {"scaled far beyond any integer", 0, 1, 1e30f, 0, 0, 0},
        {"scaled to no number", 0, 1, std::numeric_limits<float>::infinity(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        Body body = twoBoneBody(0);
        const float scale[6] = {c.scaleX, c.scaleY, 1, 0, 0, 0};
        setBodyScale(scale);
        prepareBodyTransform(c.objectX, 0, 0, 0, 0, 0, &body);
        const float unchanged[6] = {1, 1, 1, 0, 0, 0};
        setBodyScale(unchanged);
        ASSERT_EQ(transformedPointCount, 3) << c.name;
        EXPECT_EQ(transformedPoints[1].x, c.posedX) << c.name;
        EXPECT_EQ(transformedPoints[1].y, c.posedY) << c.name;
        EXPECT_EQ(cameraSpacePoints[1].x, c.cameraX) << c.name;
    }
}

TEST(BodyTransform, DamagedBodiesAreNotPosedAndLogOnce) {
    useCamera(0, 0, 0);
    struct Case {
        const char* name;
        void (*damage)(Body&);
    } const cases[] = {
        {"bone points past the end", [](Body& b) { b.bones[1].pointCount = 5; }},
        {"negative first point", [](Body& b) { b.bones[1].firstPoint = -1; }},
        {"pivot past the end", [](Body& b) { b.bones[1].pivotPoint = 3; }},
        {"bone order past the bones", [](Body& b) { b.boneOrder[1] = 2; }},
        {"primitive point past the end",
         [](Body& b) {
             BodyPrimitive line;
             line.points = {0, 7};
             b.primitives.push_back(line);
         }},
        {"long form without rotations", [](Body& b) { b.flags |= 8; }},
        {"too many points", [](Body& b) { b.points.resize(801); }},
        {"more bones than bone numbers",
         [](Body& b) {
             b.bones.resize(bodyBoneCapacity + 1, b.bones[1]);
             linkBoneChildren(b);
         }},
        {"bones not linked", [](Body& b) { b.boneChildStart.clear(); }},
    };
    // Each damaged body its own record: the log line comes once per body.
    std::vector<Body> bodies(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Body& body = bodies[i];
        body = twoBoneBody(256);
        c.damage(body);
        const std::string log = captureLog([&] {
            prepareBodyTransform(0, 0, 0, 0, 0, 0, &body);
            prepareBodyTransform(0, 0, 0, 0, 0, 0, &body);
        });
        EXPECT_EQ(transformedPointCount, 0) << c.name;
        EXPECT_EQ(lastDrawnBox[0], 32767) << c.name;
        EXPECT_EQ(countOf(log, "[RNDR] Damaged body not drawn"), 1) << c.name << ": " << log;
    }
}

TEST(BodyTransform, BodyWithoutBonesIsPosedByTheAnglesNotByTheBodyBefore) {
    useCamera(0, 0, 0);
    Body boned = twoBoneBody(256);
    prepareBodyTransform(0, 0, 0, 0, 0, 0, &boned);
    Body plain;
    plain.points = {{0, 0, 100}};
    prepareBodyTransform(0, 0, 0, 0, 256, 0, &plain);
    ASSERT_EQ(transformedPointCount, 1);
    EXPECT_EQ(transformedPoints[0].x, -100);
    EXPECT_EQ(transformedPoints[0].z, 0);
}

TEST(BodyTransform, StaticPointsBehindTheCameraDoNotStretchTheBox) {
    useCamera(0, 0, 0);
    gameId = VELD1;
    Body body;
    body.points = {{100, 0, 0}, {0, 0, -1000}, {0, 0, -1500}};
    computeBodyScreenBox(0, 0, 0, 0, 0, 0, &body);
    EXPECT_FLOAT_EQ(projectedPoints[0].x, 190);
    EXPECT_FLOAT_EQ(projectedPoints[1].z, notDrawable); // depth exactly 0
    EXPECT_FLOAT_EQ(projectedPoints[2].z, notDrawable);
    EXPECT_EQ(lastDrawnBox[0], 190);
    EXPECT_EQ(lastDrawnBox[2], 190);
    EXPECT_EQ(lastDrawnBox[1], 100);
}

TEST(BodyTransform, ProjectionRejectsPointsCloseToTheCamera) {
    useCamera(0, 0, 0);
    float sx = 0, sy = 0;
    EXPECT_TRUE(projectToScreen(100, 50, 0, &sx, &sy));
    EXPECT_FLOAT_EQ(sx, 190);
    EXPECT_FLOAT_EQ(sy, 115);
    EXPECT_FALSE(projectToScreen(0, 0, -950, &sx, &sy));
    EXPECT_TRUE(projectToScreen(0, 0, -949, &sx, &sy));
}

} // namespace
