// Error reporting of the graphics kit: every kit object reports a misuse (a bad argument, a missing device,
// an index out of range) to one process-wide handler and keeps the last error code for its owner to query.
#pragma once

#include <cstdint>

// Error codes the kit raises. 0 is no error.
constexpr int32_t VUT_ENONE = 0;
constexpr int32_t VUT_ENULLOBJECT = 1; // a null object or array where one is needed
constexpr int32_t VUT_EBADENUM = 2;    // a mode, query, kind or type number the kit does not know
constexpr int32_t VUT_EVALUE = 3;      // a count, size or value out of its range
constexpr int32_t VUT_EOPERATION =
    4;                             // an operation the object's state does not allow (no device, empty stack)
constexpr int32_t VUT_EMEMORY = 5; // a buffer or context could not be made
constexpr int32_t VUT_EFILE = 6;   // a file could not be opened, read or written

// The handler receives the kit function that failed, the error code and a readable message.
using vut_ErrorHandler = void (*)(const char* function, int32_t errorFlag, const char* message);

// Installs the handler (nullptr: errors are only recorded). Returns the previous one.
vut_ErrorHandler vut_ErrorSetHandler(vut_ErrorHandler handler);
// The readable name of an error code ("unknown error" for codes the kit does not raise).
const char* vut_ErrorString(int32_t errorFlag);
// The code of the last error the kit raised anywhere in the process (VUT_ENONE when none yet).
int32_t vut_ErrorLast();
// Clears the process-wide last error.
void vut_ErrorClear();

// Raises an error: records it as the last one and calls the handler. Used by the kit's objects.
void vut_ErrorRaise(const char* function, int32_t errorFlag, const char* message);
