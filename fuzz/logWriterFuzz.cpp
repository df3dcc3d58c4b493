// The head of a log that another run left, where no lock tells whether it still writes there: any
// bytes as the log, its writer's line read, written again and read back the same.
#include "platform/logWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string head(reinterpret_cast<const char*>(data), size);
    LogWriter writer;
    if (!readLogWriter(head, writer))
        return 0;
    if (writer.process <= 0 || writer.boot.size() != 36)
        __builtin_trap();
    LogWriter again;
    if (!readLogWriter("=== Zembra log started\n" + logWriterLine(writer), again) || again.process != writer.process ||
        again.started != writer.started || again.boot != writer.boot || again.pidNamespace != writer.pidNamespace)
        __builtin_trap();
    (void)logWriterState(writer);
    return 0;
}
