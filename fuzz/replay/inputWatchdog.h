// Ends the replay when one input runs far longer than any input should: a reader that hangs or
// whose work grows with the square of its input is a finding, like a crash. The input is kept in
// a file so that it can be run again; so is an input that crashes, and the run names it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Starts the watching thread and the watch for crashes. An input counts as hung once the process
// has spent limitSeconds of processor time on it (other programs on a loaded machine do not count
// in that), or twelve times as long in wall-clock time (an input that waits forever uses no
// processor time). Hung inputs are kept in hung-<label>, crashed ones in crash-<label>, in the
// current folder (the label's blanks and slashes made dashes).
void startInputWatchdog(double limitSeconds);
// Ends the watching thread, before the program ends.
void stopInputWatchdog();
// Around each input: label names it in the report; the bytes must stay valid until inputDone.
void inputStarts(const std::string& label, const uint8_t* data, size_t size);
// Returns the processor seconds the input took.
double inputDone();
