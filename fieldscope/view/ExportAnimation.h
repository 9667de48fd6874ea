// The animation export: the "Animation Options" dialog (grey levels, the AVI compression, the number of
// times a GIF plays) and the writing of an animation's frames, drawn one after another into a render-buffer
// device, as an animated GIF or an AVI file.
#pragma once

#include <functional>

#include "platform/mfc/AfxCtrls.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Dialog.h"
#include "platform/zorvik/AString.h"

class CRendBuf3DDevice;

constexpr UINT IDD_EXPORT_ANIMATION = 4010;
constexpr int IDC_ANIMATION_GRAYSCALE = 4069;
constexpr int IDC_ANIMATION_COMPRESSION_FACTOR = 4070;
constexpr int IDC_ANIMATION_COMPRESSION_TYPE = 4071;
constexpr int IDC_ANIMATION_NUM_LOOPS = 4090;

// Compression types of the AVI export, as the kit's frame-buffer writer takes them.
constexpr int kCompressionNone = 0;
constexpr int kCompressionIndeo = 1;
constexpr int kCompressionCinepak = 2;
constexpr int kCompressionVideo1 = 3;
constexpr int kDefaultQuality = 85;

class CExportAnimation : public CDialog {
public:
    explicit CExportAnimation(bool gif, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    // The type follows the chosen compression name; then the fields are read and the dialog ends.
    void OnOK() override;

    // The quality that the compression-factor text gives: 85 when it is no number or 0, else the number
    // held within the 1 to 100 a JPEG quality can be.
    int GetQuality() const;

    static void RegisterTemplate();

    CComboBox m_compressionCombo;
    int m_grayscale = 0;
    CString m_compressionFactor;
    int m_numLoops = 0;
    int m_compressionType = kCompressionVideo1;
    bool m_isGif;
    CString m_compressionNames[4];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// What one export writes besides the frames.
struct AnimationExportOptions {
    bool gif = true;
    int numLoops = 0; // GIF: 0 plays for ever; more than 65535 plays 65535 times
    int grayscale = 0;
    int quality = kDefaultQuality;
    int compressionType = kCompressionVideo1;

    static AnimationExportOptions From(const CExportAnimation& dialog);
};

// Draws frame after frame into the device (drawFrame(k)), asking numFrames() before each, and writes them
// into the file (a UTF-8 path) at the frame rate (frames per second). A rate not above 0, a file that
// cannot be opened and any failure of the writer are told in an error box that names the file; then no
// file is left behind (a file that was there before stays when nothing was written yet) and the answer is
// false.
bool WriteAnimationFile(CRendBuf3DDevice& device, const AString& file, const AnimationExportOptions& options,
                        double frameRate, const std::function<int()>& numFrames,
                        const std::function<void(int)>& drawFrame);

// Shows the error through the desktop's message service (the window system's box without a desktop).
void ShowAnimationError(const AString& text);
