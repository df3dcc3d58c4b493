// Captures the log lines the code under test writes. The log is standard output (the run's log file
// takes over descriptor 1), so the capture points descriptor 1 at a temporary file for a while and
// reads it back: a file never fills up, so a long log cannot block its writer as a full pipe would.
#pragma once
#include <functional>
#include <string>

class LogCapture {
public:
    LogCapture();  // starts capturing
    ~LogCapture(); // stops, if text() has not, so that a failed ASSERT leaves standard output whole
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Stops capturing and returns what was written since the start; later calls return the same.
    std::string text();

private:
    void stop();
    int savedOut = -1;
    int file = -1;
    int failuresBefore = 0;
    std::string captured;
};

// What `work` writes to the log.
std::string captureLog(const std::function<void()>& work);
// How many times `part` stands in a captured log.
int countOf(const std::string& log, const std::string& part);
// The last line of a log, with its line end ("" for an empty log).
std::string lastLineOf(const std::string& log);
