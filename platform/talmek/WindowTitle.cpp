/*
 * Appends the names that are neither null nor empty to the text, so "Lights" with just the project
 * "Bridge" becomes "Lights - Bridge".
 */
#include "platform/talmek/WindowTitle.h"

#include <string>

namespace talmek {

AString GetFormattedWindowTitle(const AString& text, const AString* project, const AString* design,
                                const AString* editor, const AString* view) {
    std::wstring title(text.c_str());
    for (const AString* part : {project, design, editor, view})
        if (part && !part->empty()) title += L" - " + std::wstring(part->c_str());
    return AString(title.c_str());
}

} // namespace talmek
