// The library's process-wide objects of scene construction are made here, in a fixed order, before the
// first call of the viewer, and freed here, in the reverse order, when the library unloads. Static
// constructors are not used for them: their order between files is not defined.
#pragma once

namespace rebarscope {

// Creates what is missing; calling it again changes nothing.
void InitializeModelUnits();
// Frees everything InitializeModelUnits made.
void FinalizeModelUnits();

} // namespace rebarscope
