// The common file dialogs, answered by the responder.
#include "platform/win32/CommDlg.h"

#include <any>
#include <cstring>
#include <string>

#include "platform/win32/Responder.h"
#include "platform/win32/WinUser.h"

namespace {

// Shows the open and save dialogs by way of the responder and writes its answer back into the
// caller's OPENFILENAME. Both entry points go through Ask, which clears the error, checks the
// structure, describes the request, then completes the path and fills the buffers. The error is
// one variable shared with the colour dialog; it stays zero when the user cancels.
DWORD& LastError = win32::CommonDialogError();

// "Text files\0*.txt\0All\0*.*\0\0" as "Text files|*.txt|All|*.*".
std::string DescribeFilter(LPCSTR filter) {
    std::string out;
    if (!filter) return out;
    // Each step passes one string and its terminator; the empty string after the last pair ends
    // the walk.
    for (LPCSTR p = filter; *p; p += std::strlen(p) + 1) {
        if (!out.empty()) out += '|';
        out += p;
    }
    return out;
}

BOOL Ask(LPOPENFILENAME ofn, const char* kind) {
    LastError = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
        LastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    win32::WaitRequest request;
    request.Kind = win32::WaitKind::CommonDialog;
    request.Caption =
        ofn->lpstrTitle ? ofn->lpstrTitle : (std::strcmp(kind, "open file") == 0 ? "Open" : "Save As");
    request.Text = DescribeFilter(ofn->lpstrFilter);
    request.Flags = ofn->Flags;
    request.Owner = ofn->hwndOwner;
    request.Detail = std::string(kind) + "; filter index " + std::to_string(ofn->nFilterIndex) +
                     "; default extension " + (ofn->lpstrDefExt ? ofn->lpstrDefExt : "");
    if (ofn->lpstrFile && ofn->nMaxFile && ofn->lpstrFile[0])
        request.Detail += "; file " + std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    if (ofn->lpstrCheckBoxText) request.Detail += "; check box " + std::string(ofn->lpstrCheckBoxText);
    const win32::Answer answer = win32::GetResponder().Ask(request);
    if (answer.Result != IDOK) return FALSE;

    std::string path = answer.Value;
    const size_t slash = path.find_last_of("\\/");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    // A dot before the name belongs to a folder. In "C:\a.b\notes" the name starts at 7 and the
    // dot is at 4, so "txt" is still added.
    if ((dot == std::string::npos || dot < nameStart) && ofn->lpstrDefExt && *ofn->lpstrDefExt) {
        path += '.';
        path += ofn->lpstrDefExt;
        dot = path.find_last_of('.');
    }
    // The extra one is the terminator. The 0xFFFF limit is there because the offsets below are
    // stored as WORDs.
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile || path.size() > 0xFFFF) {
        // The caller's buffer cannot take the path: the first two bytes say how much it needs.
        LastError = FNERR_BUFFERTOOSMALL;
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            const auto need = static_cast<uint16_t>(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    // Without an extension this points at the terminator; for "C:\a.b\notes.txt" it is 13, just
    // past the dot.
    ofn->nFileExtension = (dot == std::string::npos || dot < nameStart) ? static_cast<WORD>(path.size())
                                                                        : static_cast<WORD>(dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
        const std::string title = path.substr(nameStart);
        // A long title is cut to leave room for its terminator.
        const size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, title.data(), n);
        ofn->lpstrFileTitle[n] = 0;
    }
    // Data holds one type at a time: an int is the chosen filter index, a bool the read-only box.
    if (const int* index = std::any_cast<int>(&answer.Data)) ofn->nFilterIndex = static_cast<DWORD>(*index);
    if (const bool* checked = std::any_cast<bool>(&answer.Data))
        ofn->Flags = *checked ? (ofn->Flags | OFN_READONLY) : (ofn->Flags & ~OFN_READONLY);
    return TRUE;
}

} // namespace

BOOL GetOpenFileName(LPOPENFILENAME ofn) {
    return Ask(ofn, "open file");
}

BOOL GetSaveFileName(LPOPENFILENAME ofn) {
    return Ask(ofn, "save file");
}

DWORD CommDlgExtendedError() {
    return LastError;
}

namespace win32 {

DWORD& CommonDialogError() {
    // Being local, it exists from the first call, so LastError can bind to it during static
    // initialisation.
    static DWORD error = 0;
    return error;
}

} // namespace win32
