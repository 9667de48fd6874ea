// The animation options dialog and the writing of the animation files.
#include "fieldscope/view/ExportAnimation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "fieldscope/render/FieldscopeDefaults.h"
#include "fieldscope/render/HostDesktop.h"
#include "fieldscope/render/RendBuf3DDevice.h"
#include "platform/avifile/AVIFile.h"
#include "platform/mfc/Afx.h"
#include "platform/talmek/I18n.h"
#include "platform/vki/DrawFun.h"
#include "platform/vki/FBuffer.h"
#include "platform/win32/Responder.h"

namespace {

// The constructor adds 0 to 3 to this id, so the four names must stay consecutive and in this
// order: OnOK ties each position to a compression type.
constexpr int kFirstCompressionName = 41047; // Indeo, Cinepak, Video 1, None
// A GIF stores its loop count in 16 bits, so a request for 70000 is written as 65535.
constexpr int kMaxGifLoops = 65535;

// Positions and sizes are in dialog units, which scale with the font set here. The caption is also
// what the tests find the dialog by.
DLGTEMPLATE MakeTemplate() {
    DLGTEMPLATE t;
    t.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 164;
    t.cy = 132;
    t.Caption = "Animation Options";
    t.FontFace = "MS Sans Serif";
    t.PointSize = 8;
    auto add = [&](const char* cls, const char* text, int id, short x, short y, short cx, short cy,
                   DWORD style) { t.Items.push_back(win32::DialogItem(cls, text, id, x, y, cx, cy, style)); };
    // Controls that no code looks up share this id, so GetDlgItem must not be used to reach them.
    const WORD none = 0xFFFF;
    const DWORD edit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    add("BUTTON", "Grayscale", IDC_ANIMATION_GRAYSCALE, 10, 8, 60, 10, WS_TABSTOP | BS_AUTOCHECKBOX);
    add("STATIC", "Compression factor:", none, 14, 37, 70, 8, SS_LEFT);
    add("EDIT", "", IDC_ANIMATION_COMPRESSION_FACTOR, 88, 35, 40, 12, edit);
    add("STATIC", "Compression type:", none, 14, 55, 70, 8, SS_LEFT);
    add("COMBOBOX", "", IDC_ANIMATION_COMPRESSION_TYPE, 88, 53, 64, 60,
        WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    add("STATIC", "Number of loops:", none, 14, 89, 58, 8, SS_LEFT);
    // ES_NUMBER keeps typing to digits, so a minus sign cannot be typed here. The compression
    // factor has no such style, which is why GetQuality has to cope with arbitrary text.
    add("EDIT", "", IDC_ANIMATION_NUM_LOOPS, 74, 87, 30, 12, edit | ES_NUMBER);
    add("STATIC", "(0 for infinite)", none, 108, 89, 48, 8, SS_LEFT);
    add("BUTTON", "OK", IDOK, 27, 111, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
    add("BUTTON", "Cancel", IDCANCEL, 87, 111, 50, 14, WS_TABSTOP | BS_PUSHBUTTON);
    // The frames come last, under the controls they hold, so that clicks reach those.
    add("BUTTON", "AVI", none, 7, 24, 150, 48, BS_GROUPBOX);
    add("BUTTON", "GIF", none, 7, 76, 150, 29, BS_GROUPBOX);
    return t;
}

AString Quoted(const wchar_t* format, const AString& file) {
    AString text;
    text.Format(format, file);
    return text;
}

} // namespace

// ---- The dialog -------------------------------------------------------------------------------------------

void CExportAnimation::RegisterTemplate() {
    CDialog::RegisterTemplate(AfxGetInstanceHandle(), IDD_EXPORT_ANIMATION, MakeTemplate());
}

CExportAnimation::CExportAnimation(bool gif, CWnd* pParent)
    : CDialog(IDD_EXPORT_ANIMATION, pParent), m_isGif(gif) {
    // The template has to be known under its id before DoModal creates the window, so constructing
    // the dialog is enough to make it usable.
    RegisterTemplate();
    for (int i = 0; i < 4; ++i)
        m_compressionNames[i] = i18n::CStr(i18n::LoadAString(kFirstCompressionName + i));
    m_compressionFactor.Format("%d", kDefaultQuality);
}

// Runs in both directions: the base OnInitDialog fills the controls from the members, and the base
// OnOK reads them back. The first run also attaches the combo box to its member.
void CExportAnimation::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ANIMATION_COMPRESSION_TYPE, m_compressionCombo);
    DDX_Check(pDX, IDC_ANIMATION_GRAYSCALE, m_grayscale);
    DDX_Text(pDX, IDC_ANIMATION_COMPRESSION_FACTOR, m_compressionFactor);
    DDX_Text(pDX, IDC_ANIMATION_NUM_LOOPS, m_numLoops);
}

BOOL CExportAnimation::OnInitDialog() {
    // The base call comes first because its data exchange attaches m_compressionCombo; before that
    // the combo box has no window to add names to.
    CDialog::OnInitDialog();
    for (const CString& name : m_compressionNames)
        m_compressionCombo.AddString(name);
    // Row 2 is the third name, which matches the initial m_compressionType. The list has no
    // sorting style, so rows keep the order in which the names were added.
    m_compressionCombo.SetCurSel(2);
    if (m_isGif) {
        if (CWnd* factor = GetDlgItem(IDC_ANIMATION_COMPRESSION_FACTOR)) factor->EnableWindow(FALSE);
        m_compressionCombo.EnableWindow(FALSE);
    } else if (CWnd* loops = GetDlgItem(IDC_ANIMATION_NUM_LOOPS)) {
        loops->EnableWindow(FALSE);
    }
    return TRUE;
}

// The type is found by comparing the selected text with the loaded names, not by row. If two names
// were equal the earlier one would win, and the fourth name, or no selection, ends as no
// compression.
void CExportAnimation::OnOK() {
    CString chosen;
    m_compressionCombo.GetWindowText(chosen);
    if (chosen == m_compressionNames[0])
        m_compressionType = kCompressionIndeo;
    else if (chosen == m_compressionNames[1])
        m_compressionType = kCompressionCinepak;
    else if (chosen == m_compressionNames[2])
        m_compressionType = kCompressionVideo1;
    else
        m_compressionType = kCompressionNone;
    CDialog::OnOK();
}

// IsNumber both tests the text and fills in the number. "abc" and "0" give 85, "150" is lowered to
// 100 and "-5" is raised to 1.
int CExportAnimation::GetQuality() const {
    int quality = 0;
    if (!i18n::AStr(m_compressionFactor).IsNumber(quality) || quality == 0) return kDefaultQuality;
    return std::clamp(quality, 1, 100);
}

// Copies the values of both kinds whatever the kind is; the writer uses just those of the branch
// it takes. The result holds no reference to the dialog.
AnimationExportOptions AnimationExportOptions::From(const CExportAnimation& dialog) {
    AnimationExportOptions options;
    options.gif = dialog.m_isGif;
    options.numLoops = dialog.m_numLoops;
    options.grayscale = dialog.m_grayscale ? 1 : 0;
    options.quality = dialog.GetQuality();
    options.compressionType = dialog.m_compressionType;
    return options;
}

// ---- Writing ----------------------------------------------------------------------------------------------

void ShowAnimationError(const AString& text) {
    if (IDesktop* desktop = GetFactoryDesktop())
        if (MessageService* messages = desktop->GetMessageService()) {
            messages->ShowMessageBox(text, kMbIconError, 0, false);
            return;
        }
    MessageBoxW(nullptr, text.c_str(), L"Fieldscope", kMbIconError);
}

bool WriteAnimationFile(CRendBuf3DDevice& device, const AString& file, const AnimationExportOptions& options,
                        double frameRate, const std::function<int()>& numFrames,
                        const std::function<void(int)>& drawFrame) {
    // An infinite frame interval would overflow the GIF delay and give the AVI no rate.
    if (!(frameRate > 0) || !std::isfinite(frameRate)) {
        AString text;
        text.Format(L"The animation cannot be exported to \"%s\": its frame rate (%g frames per second) must "
                    L"be above 0.",
                    file, frameRate);
        ShowAnimationError(text);
        return false;
    }
    // Seconds per frame: 4 frames per second give 0.25.
    const float interval = static_cast<float>(1.0 / frameRate);
    const std::string name = file.OEM();
    vgl_FBuffer* buffer = device.GetFBuffer();
    vgl_DrawFun* df = device.GetDrawFun();
    bool ok = true;
    bool opened = false; // a file of this export exists: on failure it goes
    int written = 0;
    // Drawing is flushed before the frame is written, so the buffer holds the finished picture.
    // The interval and grey setting are applied again for each frame.
    auto draw = [&](int frame) {
        drawFrame(frame);
        df->Flush();
        vgl_FBufferSetParamf(buffer, VGL_FBUFFER_INTERVAL, interval);
        vgl_FBufferSetParami(buffer, VGL_FBUFFER_GRAYSCALE, options.grayscale);
    };
    if (options.gif) {
        for (int frame = 0; ok && frame < numFrames(); ++frame) {
            draw(frame);
            vgl_FBufferSetParami(buffer, VGL_FBUFFER_GIFDISPOSAL, 1);
            // More plays than a GIF can count come as near to for ever as it can tell.
            if (options.numLoops > 0)
                vgl_FBufferSetParami(buffer, VGL_FBUFFER_GIFLOOPS, std::min(options.numLoops, kMaxGifLoops));
            // Frame 0 starts the file and later frames are appended. If the first write fails,
            // opened stays false and the cleanup below leaves the path alone.
            const int32_t status = frame == 0 ? vgl_FBufferWriteGIF(buffer, name.c_str())
                                              : vgl_FBufferAppendGIF(buffer, name.c_str());
            ok = status == 0;
            if (ok) opened = true, ++written;
        }
    } else {
        // Each way out of this branch has to call AVIFileExit to balance this call.
        AVIFileInit();
        PAVIFILE avi = nullptr;
        // OF_CREATE empties a file that is already there, so from a successful open on the old
        // content is gone, even if no frame follows.
        if (AVIFileOpenA(&avi, name.c_str(), OF_WRITE | OF_CREATE, nullptr) != S_OK || !avi) {
            AVIFileExit();
            ShowAnimationError(
                Quoted(L"The file \"%s\" cannot be opened to write the animation into.", file));
            return false;
        }
        opened = true;
        for (int frame = 0; ok && frame < numFrames(); ++frame) {
            draw(frame);
            vgl_FBufferSetParami(buffer, VGL_FBUFFER_QUALITY, options.quality);
            vgl_FBufferSetParami(buffer, VGL_FBUFFER_COMPRESSION, options.compressionType);
            ok = vgl_FBufferWriteWINAVI(buffer, &avi) == 0;
            if (ok) ++written;
        }
        // The order matters: the writer finishes its stream while the file is still open, then the
        // file is released, then the library is left. Without a written frame there is no stream
        // to finish.
        if (written > 0) vgl_FBufferCloseWINAVI(buffer);
        AVIFileRelease(avi);
        AVIFileExit();
    }
    std::error_code error;
    // The name is passed as UTF-8 so that accented letters reach the same file. The error_code
    // overloads below report trouble without throwing.
    const std::filesystem::path path(reinterpret_cast<const char8_t*>(name.c_str()));
    // Releasing removes an AVI file whose finishing failed: that is a failure too.
    if (ok && written > 0 && std::filesystem::exists(path, error)) return true;
    if (opened) std::filesystem::remove(path, error);
    // With ok still true and nothing written, the loop had no frame to run for; every other
    // failure gets the general message.
    ShowAnimationError(written == 0 && ok
                           ? Quoted(L"The animation has no frames to write to the file \"%s\".", file)
                           : Quoted(L"The animation could not be written to the file \"%s\".", file));
    return false;
}
