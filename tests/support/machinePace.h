// Limits inside tests at the machine's pace. A test that waits on what the program shows gives up
// after a limit, and a machine busy with other work (a loaded CI, several test programs side by
// side, a sanitizer build) takes longer for the same work: its limits stretch with the load, as the
// end-to-end scripts' do (tests/e2e/xvfbPlay.sh): a slow machine makes a test slower, never red.
#pragma once
#include <chrono>
#include <functional>

// How many times slower than alone the machine runs now: 1 on an idle machine, one more for each
// process per core that was ready to run over the last minute (the load average).
unsigned machineSlowness();

// A limit that would take `alone` on an idle machine. The pace is read again at each look, and the
// slowest one seen counts, so a machine that grows busier during the wait lengthens it.
class PacedLimit {
public:
    explicit PacedLimit(std::chrono::milliseconds alone);
    bool expired();
    // What the limit has grown to, for a failure's message.
    std::chrono::seconds granted() const;

private:
    std::chrono::steady_clock::time_point start;
    std::chrono::milliseconds alone;
    unsigned slowness = 1;
};

// Looks every `step` until `done` holds or the limit runs out; whether it held (one last look after
// the limit).
bool waitPaced(std::chrono::milliseconds alone, const std::function<bool()>& done,
               std::chrono::milliseconds step = std::chrono::milliseconds(5));

// Ends this process with SIGALRM, as alarm() would, once a limit of `alone` at the machine's pace
// runs out (a child play's bound): a thread of its own looks at the limit every second.
void endProcessAfterPacedLimit(std::chrono::seconds alone);
