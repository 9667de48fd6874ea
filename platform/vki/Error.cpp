// The kit's single error channel: one handler and the last error code, for the user-interface thread.
#include "platform/vki/Error.h"

namespace {
vut_ErrorHandler GHandler = nullptr;
int32_t GLastError = VUT_ENONE;
} // namespace

vut_ErrorHandler vut_ErrorSetHandler(vut_ErrorHandler handler) {
    vut_ErrorHandler previous = GHandler;
    GHandler = handler;
    return previous;
}

const char* vut_ErrorString(int32_t errorFlag) {
    // A code without a case here reads as "unknown error", so a new error constant needs a case of
    // its own.
    switch (errorFlag) {
    case VUT_ENONE:
        return "no error";
    case VUT_ENULLOBJECT:
        return "null object";
    case VUT_EBADENUM:
        return "unknown enumeration value";
    case VUT_EVALUE:
        return "value out of range";
    case VUT_EOPERATION:
        return "operation not allowed";
    case VUT_EMEMORY:
        return "out of memory or resources";
    case VUT_EFILE:
        return "file error";
    default:
        return "unknown error";
    }
}

int32_t vut_ErrorLast() {
    return GLastError;
}

void vut_ErrorClear() {
    GLastError = VUT_ENONE;
}

void vut_ErrorRaise(const char* function, int32_t errorFlag, const char* message) {
    // The code is stored before the handler runs, so a handler that calls vut_ErrorLast already
    // sees this error, and one that calls vut_ErrorClear leaves none recorded.
    GLastError = errorFlag;
    // A null function or message reaches the handler as an empty string, so it can read both
    // without checking.
    if (GHandler) GHandler(function ? function : "", errorFlag, message ? message : "");
}
