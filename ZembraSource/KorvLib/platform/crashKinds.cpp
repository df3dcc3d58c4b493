// How each fault signal is named in a crash report. The codes are those the report format has
// always carried, so that reports read alike on every platform.
#include "platform/crashReport.h"

const CrashKind crashKinds[] = {
    {SIGSEGV, 0, 0xC0000005u, "ACCESS VIOLATION"},
    {SIGBUS, BUS_ADRALN, 0x80000002u, "DATATYPE MISALIGNMENT"},
    {SIGBUS, 0, 0xC0000005u, "ACCESS VIOLATION"},
    {SIGILL, 0, 0xC000001Du, "ILLEGAL INSTRUCTION"},
    {SIGFPE, FPE_INTDIV, 0xC0000094u, "INTEGER DIVIDE BY ZERO"},
    {SIGFPE, FPE_INTOVF, 0xC0000095u, "INTEGER OVERFLOW"},
    {SIGFPE, 0, 0xC0000090u, "FLOATING POINT ERROR"},
    {SIGABRT, 0, 0x40000015u, "ABORT (a failed check or a corrupted heap)"},
    {0, 0, 0, "UNKNOWN"},
};
const int crashKindCount = int(sizeof crashKinds / sizeof crashKinds[0]);
