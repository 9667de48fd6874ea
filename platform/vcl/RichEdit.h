// The rich edit: a windowed control that holds formatted text (RichText.h) and lays it out and draws it
// itself. Its lines load and save rich text (or plain text in PlainText mode) through streams; the
// format-range message draws the text into any device context's rectangle at that device's resolution.
// Lines wrap at blanks and between double-byte characters; a word wider than the line breaks where it
// must. With OnResizeRequest assigned, every change of the text asks for the height it needs at the
// control's width.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/RichText.h"
#include "platform/vcl/Streams.h"
#include "platform/win32/WinUser.h"

constexpr UINT EM_FORMATRANGE = WM_USER + 57;
constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
// wParam 0: lParam is the background colour (COLORREF) drawn behind the text; any other wParam: back to
// the default, which draws no background and leaves the device's pixels as they are.
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EN_REQUESTRESIZE = 0x0701;

struct CHARRANGE {
    LONG cpMin = 0;
    LONG cpMax = 0; // -1: to the end
};

// Rectangles in twips (1/1440 inch) of the rendering device.
struct FORMATRANGE {
    HDC hdc = nullptr;       // drawn on
    HDC hdcTarget = nullptr; // measured with (null: hdc)
    RECT rc{};
    RECT rcPage{};
    CHARRANGE chrg;
};

namespace vcl {

class TRichEdit;

// The default character attributes: what loaded text does not format itself.
class TTextAttributes : public TPersistent {
public:
    explicit TTextAttributes(TRichEdit* owner) : FOwner(owner) {}
    std::string Name() const;
    void SetName(const std::string& v);
    int32_t Size() const;
    void SetSize(int32_t points);
    TColor Color() const;
    void SetColor(TColor v);
    TFontStyles Style() const;
    void SetStyle(TFontStyles v);
    TFontCharset Charset() const;
    void SetCharset(TFontCharset v);
    TFontPitch Pitch() const;
    void SetPitch(TFontPitch v);
    // From a font (its size made positive) or other attributes.
    void Assign(TPersistent* source) override;

private:
    TRichEdit* FOwner;
};

// The paragraph attributes: the alignment of paragraphs whose text sets none.
class TParaAttributes : public TPersistent {
public:
    explicit TParaAttributes(TRichEdit* owner) : FOwner(owner) {}
    TAlignment Alignment() const;
    void SetAlignment(TAlignment v);

private:
    TRichEdit* FOwner;
};

// The paragraphs' plain text as lines; loading and saving go through rich text unless PlainText is set.
class TRichEditStrings : public TStrings {
public:
    explicit TRichEditStrings(TRichEdit* owner) : FOwner(owner) {}
    int32_t Count() const override;
    const std::string& Strings(int32_t index) const override;
    void SetStrings(int32_t index, const std::string& s) override;
    TObject* Objects(int32_t) const override { return nullptr; }
    void SetObjects(int32_t, TObject*) override {}
    void InsertObject(int32_t index, const std::string& s, TObject* object) override;
    void Delete(int32_t index) override;
    void Clear() override;

    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream* stream);

private:
    TRichEdit* FOwner;
};

using TRichEditResizeEvent = std::function<void(TObject* Sender, TRect Rect)>;

class TRichEdit : public TWinControl {
public:
    explicit TRichEdit(TComponent* AOwner);
    ~TRichEdit() override;

    TRichEditStrings* Lines() { return &FLines; }
    TTextAttributes* DefAttributes() { return &FDefAttributes; }
    TParaAttributes* Paragraph() { return &FParagraph; }
    bool PlainText = false;
    TRichEditResizeEvent OnResizeRequest;

    const TRichDocument& Document() const { return FDocument; }
    void SetDocument(TRichDocument document);
    // Height in pixels the text needs when laid out `width` pixels wide on the screen.
    int32_t ContentHeight(int32_t width);

    void WndProc(TMessage& message) override;

private:
    friend class TTextAttributes;
    friend class TParaAttributes;
    friend class TRichEditStrings;
    struct Layout;

    void Changed();
    LRESULT FormatRange(const FORMATRANGE* range);
    // Lays the document out `width` pixels wide with the fonts of `dc` (its resolution).
    std::unique_ptr<Layout> LayOut(HDC dc, int32_t width);

    TRichDocument FDocument;
    TRichCharFormat FDefaults;
    TAlignment FDefaultAlignment = taLeftJustify;
    std::vector<std::string> FLineCache;
    TRichEditStrings FLines{this};
    TTextAttributes FDefAttributes{this};
    TParaAttributes FParagraph{this};
    bool FBackColorSet = false;
    COLORREF FBackColor = 0xFFFFFF;
};

} // namespace vcl
