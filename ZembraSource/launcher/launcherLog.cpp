// launcher.log: emptied at every start; one whole line per write, since the updater's and the
// download's threads log too, and one line per call, whatever the texts put in it hold.
#include "launcher/launcherFiles.h"
#include "platform/platform.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex logMutex;
std::FILE* logFile = nullptr; // set once, before any other thread exists
std::string logPath;

void writeLogLine(std::string_view escaped) {
    const std::string line = std::string(escaped) + '\n';
    std::lock_guard<std::mutex> lock(logMutex);
    if (!logFile)
        return;
    std::fwrite(line.data(), 1, line.size(), logFile);
    std::fflush(logFile);
}

} // namespace

void openLauncherLog() {
    const std::string folder = getLauncherFilesFolder();
    if (!folder.empty()) {
        std::error_code ignored; // the user's data folder of a first start; a failure leaves no log
        fs::create_directories(fs::path(folder), ignored);
    }
    const std::string path = folder + "launcher.log";
    std::FILE* file = std::fopen(path.c_str(), "w");
    {
        std::lock_guard<std::mutex> lock(logMutex);
        if (logFile)
            std::fclose(logFile);
        logFile = file;
        logPath = file ? path : std::string();
    }
    // What the shared code has to say (the desktop's scale out of range, the files check's cache) is
    // the launcher's to log. Its lines come escaped already, as they are for the game's log.
    routePlatformLog([](const char* line) { writeLogLine(line); });
    char stamp[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    launcherLog("=== Launcher started %s", stamp);
}

std::string launcherLogFormat::formatLine(const char* format, const Value* values, size_t count) {
    const std::string_view text(format);
    std::string line;
    size_t next = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            line += text[at];
            continue;
        }
        char kind = '?';
        at += conversionAt(text, at + 1, kind);
        if (kind == '%') {
            line += '%';
        } else if (next < count) { // the build checked that kind and value agree
            const Value& value = values[next++];
            if (value.isText) {
                line += value.text;
            } else {
                char digits[24];
                const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value.magnitude);
                if (value.negative)
                    line += '-';
                line.append(digits, end.ptr);
            }
        }
    }
    return line;
}

void launcherLogLine(std::string_view text) {
    // Settings, folder names, server answers and package names reach the log as they came: none of
    // their control characters may end the line or rewrite what the reader sees of it.
    writeLogLine(escapeControlCharacters(text));
}

std::string getLauncherLogPath() {
    std::lock_guard<std::mutex> lock(logMutex);
    return logPath;
}

int getLauncherLogDescriptor() {
    std::lock_guard<std::mutex> lock(logMutex);
    return logFile ? fileno(logFile) : -1;
}
