// The launcher's log (placeholder face until the log lands): one line per call, printf-style.
#pragma once

void launcherLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
