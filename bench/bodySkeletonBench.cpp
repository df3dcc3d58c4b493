// Posing a body whose every bone turns, by the cost per bone: a body of 256 bones (one for each
// bone number, the most a body may have) against one of 16, both shaped as real bodies are (a root
// and limbs of three bones). A turning bone finds the bones below it from the records read with the
// body, not from a pass over every record, so the cost per bone stays the same (goal: the many
// bones' cost per bone at most 1.5 times the few bones').
#include "benchKit.h"
#include "data/bodyRecords.h"
#include "data/data.h"
#include "render/render.h"
#include "support/bodyAnimationWriter.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// A root and limbs of three bones each (bone r hangs from the root when r % 3 == 1, else from the
// bone before it); every bone has one point, hangs from its parent's point and turns a little.
std::unique_ptr<Body> limbedBody(int bones) {
    FixtureBody fixture;
    fixture.flags = 2;
    fixture.points.clear();
    for (int r = 0; r < bones; ++r) {
        fixture.points.push_back({int16_t(r % 7 * 10), int16_t(-40), int16_t(r % 5 * 10)});
        FixtureBodyBone bone;
        bone.parent = uint8_t(r == 0 ? 255 : r % 3 == 1 ? 0 : r - 1);
        bone.firstPoint = uint16_t(r);
        bone.pointCount = 1;
        bone.pivot = r == 0 ? 0 : bone.parent;
        bone.pose.values = {int16_t(8 + r % 5), int16_t(16 + r % 3), 0};
        fixture.bones.push_back(bone);
    }
    const std::vector<uint8_t> bytes = bodyEntryBytes(fixture);
    return parseBody(bytes.data(), bytes.size(), VELD1);
}

// Thread CPU seconds per bone of posing the body `rounds` times.
double secondsPerBone(Body& body, int rounds) {
    const double start = bench::threadCpuSeconds();
    for (int i = 0; i < rounds; ++i)
        computeBodyScreenBox(0, 0, 0, 0, i, 0, &body);
    return (bench::threadCpuSeconds() - start) / (double(rounds) * double(body.bones.size()));
}

double ratio = 0, manyNanoseconds = 0, fewNanoseconds = 0;

void poseBodiesOfFewAndManyBones(benchmark::State& state) {
    orientCamera(60, 100, 0);
    placeCamera(0, 0, 0);
    setProjectionParameters(160, 100, 2000, 300, 300);
    std::unique_ptr<Body> many = limbedBody(256), few = limbedBody(16);
    if (!many || !few) {
        state.SkipWithError("the bodies were not read");
        return;
    }
    std::vector<double> manySeconds, fewSeconds;
    for (auto _ : state) {
        // The same number of bones posed on each side, taking turns.
        manySeconds.push_back(secondsPerBone(*many, 200));
        fewSeconds.push_back(secondsPerBone(*few, 200 * 16));
    }
    ratio = bench::medianRatio(manySeconds, fewSeconds);
    manyNanoseconds = bench::medianOf(manySeconds) * 1e9;
    fewNanoseconds = bench::medianOf(fewSeconds) * 1e9;
    state.counters["ns_per_bone_256"] = manyNanoseconds;
    state.counters["ns_per_bone_16"] = fewNanoseconds;
    destroyBody(many.get());
    destroyBody(few.get());
}

} // namespace

BENCHMARK(poseBodiesOfFewAndManyBones)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        bench::reportComparison({"Body of 256 turning bones, pose per bone", "-", "-", "-", "<= 1.5 (256 bones/16 bones)", "no"},
                                ratio, 1.5, bench::format("%.0f ns/bone (256 bones)", manyNanoseconds),
                                bench::format("%.0f ns/bone (16 bones)", fewNanoseconds));
    });
}
