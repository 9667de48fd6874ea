// The caption of a tool window: its own text followed by the names of what it belongs to, the widest
// first (project, design, editor, view), each after " - "; names not given are left out.
#pragma once

#include "platform/zorvik/AString.h"

namespace talmek {
AString GetFormattedWindowTitle(const AString& text, const AString* project, const AString* design,
                                const AString* editor, const AString* view);
}
using talmek::GetFormattedWindowTitle;
