// Replacing a file of the user's so that it always holds either all of its old contents or all of the
// new ones: whether the disk fills up, a write fails or the program is killed half way.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace hostfiles {

// Writes Bytes in place of the file at Path. The bytes go to a temporary of a unique name in Path's
// folder, are written in full, flushed to the disk and closed; the temporary is then renamed over Path
// and the folder flushed, so the rename itself survives a crash. On any failure before the rename the
// temporary is removed, Path is left as it was and the answer is false with Error saying what failed
// ("PATH: cannot write: No space left on device"). A new file gets the permissions files are created
// with; a replaced one keeps its own.
bool ReplaceFile(const std::string& Path, std::string_view Bytes, std::string& Error);

// The steps of a replacement, in order.
enum class TWriteStep { Create, Write, Sync, Close, Rename, SyncFolder };

// Tests make a step fail as the system would: the hook answers the errno to fail the step with, or 0 to
// let it run. An empty hook (the default) injects nothing.
void SetWriteFaultForTesting(std::function<int(TWriteStep)> Hook);

} // namespace hostfiles
