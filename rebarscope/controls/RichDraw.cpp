// Rich text drawing through the hidden rich edit.
#include "rebarscope/controls/RichDraw.h"

#include "platform/vcl/Streams.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/System.h"

namespace rebarscope {

using namespace vcl;

// Draws text by loading it into a hidden rich edit and having that edit render into a device
// context. Draw runs the steps in order: ApplyFont, LoadText, the AfterLoad hook, Render.
// CalcHeight takes the same first three steps but reads the height the edit asks for instead of
// rendering. Both share the drawer's one edit, so each use replaces the text of the one before.
// TRichSymbolDraw uses the hook to pass the loaded text through SuperscriptUnitsInRichText and
// load the result back.
TCustomRichDraw::TCustomRichDraw(TWinControl* Owner) : TComponent(Owner), FFont(std::make_unique<TFont>()) {
    FFont->SetColor(clBlack);
    FFont->SetName("宋体");
    FFont->SetSize(9);
    FFont->SetStyle({});
    RichEdit = new TRichEdit(Owner);
    // The edit belongs to Owner, which may free it before this drawer. The notification then
    // clears the pointer, and the methods that use the edit return early on null.
    RichEdit->FreeNotification(this);
    RichEdit->SetVisible(false);
    RichEdit->SetParent(Owner);
    RichEdit->SetBounds(0, 0, 0, 0);
    RichEdit->PlainText = false;
    RichEdit->Font()->Assign(FFont.get());
    RichEdit->DefAttributes()->Assign(FFont.get());
}

TCustomRichDraw::~TCustomRichDraw() {
    if (RichEdit) {
        TRichEdit* edit = RichEdit;
        // Cleared before the edit is freed, so nothing that runs during Free can reach it through
        // this field.
        RichEdit = nullptr;
        edit->RemoveFreeNotification(this);
        edit->Free();
    }
}

void TCustomRichDraw::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == RichEdit) RichEdit = nullptr;
}

void TCustomRichDraw::Draw(TCanvas* Canvas, const std::string& Text, const TRect& Rect) {
    ApplyFont();
    LoadText(Text);
    AfterLoad();
    Render(Canvas->Handle(), Rect);
}

void TCustomRichDraw::ApplyFont() {
    if (!RichEdit) return;
    // A font set by a positive height reports a negative size: height 12 at 96 dpi gives -9, which
    // becomes 9 here.
    if (FFont->Size() < 0) FFont->SetSize(-FFont->Size());
    RichEdit->Font()->Assign(FFont.get());
    RichEdit->DefAttributes()->Assign(FFont.get());
    RichEdit->Paragraph()->SetAlignment(Alignment);
}

int32_t TCustomRichDraw::Render(HDC DC, const TRect& Rect) {
    if (!RichEdit) return 0;
    const int dpiX = GetDeviceCaps(DC, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(DC, LOGPIXELSY);
    FORMATRANGE range{};
    range.hdc = DC;
    range.hdcTarget = DC;
    // The edit measures in twips, 1440 to the inch: at 96 dpi a width of 60 pixels becomes 900.
    // Width and height are converted on their own and added to the corner, so their rounding does
    // not depend on the position.
    range.rc.left = MulDiv(Rect.Left, 1440, dpiX);
    range.rc.top = MulDiv(Rect.Top, 1440, dpiY);
    range.rc.right = range.rc.left + MulDiv(Rect.Right - Rect.Left, 1440, dpiX);
    range.rc.bottom = range.rc.top + MulDiv(Rect.Bottom - Rect.Top, 1440, dpiY);
    range.rcPage = range.rc;
    range.chrg.cpMin = 0;
    range.chrg.cpMax = -1;
    // The colour stays with the rich edit, so a cell without one sets the default again instead of
    // inheriting the previous cell's.
    if (BackColor != clNone) {
        RichEdit->Perform(EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(BackColor)));
    } else {
        RichEdit->Perform(EM_SETBKGNDCOLOR, 1, 0);
    }
    RichEdit->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
    // A null range makes the edit release the formatting data it cached for this device.
    return static_cast<int32_t>(RichEdit->Perform(EM_FORMATRANGE, 0, 0));
}

void TCustomRichDraw::LoadText(const std::string& Text) {
    if (!RichEdit) return;
    TStringStream stream(Text);
    RichEdit->Lines()->LoadFromStream(&stream);
}

void TCustomRichDraw::GetRichText(std::string& Text) {
    Text.clear();
    if (!RichEdit) return;
    TStringStream stream;
    RichEdit->Lines()->SaveToStream(&stream);
    Text = stream.DataString();
}

bool SameFont(TFont* Font1, TFont* Font2) {
    if (Font1 == Font2) return true;
    // Two null pointers have already counted as equal above, so this rejects exactly one null.
    if (!Font1 || !Font2) return false;
    return Font1->Charset() == Font2->Charset() && Font1->Color() == Font2->Color() &&
           Font1->Size() == Font2->Size() && Font1->Name() == Font2->Name() &&
           Font1->Pitch() == Font2->Pitch() && Font1->Style() == Font2->Style();
}

void TCustomRichDraw::SetFont(TFont* Font) {
    if (!SameFont(Font, FFont.get())) FFont->Assign(Font);
}

int32_t TRichTextDraw::CalcHeight(const std::string& Text, int32_t Width) {
    if (!RichEdit) return 0;
    RichEdit->SetBounds(RichEdit->Left(), RichEdit->Top(), Width, 0);
    // The edit reports the size its content needs through this event. The handler captures nothing
    // and passes the height back in Tag; a later request overwrites an earlier one, so the reload
    // in AfterLoad counts.
    RichEdit->OnResizeRequest = [](TObject* Sender, TRect Rect) {
        static_cast<TRichEdit*>(Sender)->Tag = Rect.Bottom - Rect.Top;
    };
    // Stays the result if no request arrives.
    RichEdit->Tag = 0;
    try {
        ApplyFont();
        LoadText(Text);
        AfterLoad();
    } catch (...) {
        if (RichEdit) RichEdit->OnResizeRequest = nullptr;
        throw;
    }
    RichEdit->OnResizeRequest = nullptr;
    return static_cast<int32_t>(RichEdit->Tag);
}

TRichSymbolDraw::TRichSymbolDraw(TWinControl* Owner) : TRichTextDraw(Owner) {
    SuperscriptUnits = true;
}

// Reading the text back gives rich text even when plain text was loaded, so the rewriter meets a
// literal backslash as an escape. LoadText does not call this hook, so the reload does not
// recurse.
void TRichSymbolDraw::AfterLoad() {
    if (!SuperscriptUnits) return;
    std::string text;
    GetRichText(text);
    LoadText(SuperscriptUnitsInRichText(text));
}

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Groups whose text is no text of the document: the tables and every destination.
bool IsTableWord(const std::string& word) {
    return word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" ||
           word == "pict" || word == "object" || word == "fldinst";
}

bool IsSpecial(char c) {
    return c == '\\' || c == '{' || c == '}';
}

} // namespace

// A single pass that copies everything and inserts only the superscript groups. Each unit grows by
// 9 characters, from "m2" to "m{\super 2}".
std::string SuperscriptUnitsInRichText(const std::string& Rtf) {
    std::string out;
    out.reserve(Rtf.size() + 16);
    int depth = 0;
    int skipFrom = 0; // depth of the group being copied whole, 0 for none
    const size_t n = Rtf.size();
    for (size_t i = 0; i < n;) {
        const char c = Rtf[i];
        if (c == '{') {
            ++depth;
            out += c;
            ++i;
        } else if (c == '}') {
            // Compared before depth drops, so inner groups do not end the skip. With \fonttbl at
            // depth 2, the brace closing {\f0 ...} is at depth 3 and leaves it on.
            if (skipFrom == depth) skipFrom = 0;
            --depth;
            out += c;
            ++i;
        } else if (c == '\\') {
            size_t end = i + 1;
            if (end < n && IsLetter(Rtf[end])) {
                while (end < n && IsLetter(Rtf[end]))
                    ++end;
                const std::string word = Rtf.substr(i + 1, end - i - 1);
                if (end < n && Rtf[end] == '-') ++end;
                // The number is consumed with its word, so a control word ending in "m" before a 2
                // or 3 is not taken for a unit.
                while (end < n && Rtf[end] >= '0' && Rtf[end] <= '9')
                    ++end;
                if (end < n && Rtf[end] == ' ') ++end;
                if (skipFrom == 0 && IsTableWord(word)) skipFrom = depth;
            } else if (end < n && Rtf[end] == '\'') {
                // Backslash, quote and two hex digits, four characters in all; the limit covers
                // input cut off inside the escape.
                end = std::min(n, end + 3);
            } else {
                if (end < n && Rtf[end] == '*' && skipFrom == 0) skipFrom = depth;
                end = std::min(n, end + 1);
            }
            out.append(Rtf, i, end - i);
            i = end;
        } else {
            // A text run, walked character by character.
            const bool lead = IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < n && !IsSpecial(Rtf[i + 1]);
            if (lead) {
                // Both bytes go out together, so a trail byte that looks like "m" never reaches
                // the unit test below.
                out.append(Rtf, i, 2);
                i += 2;
            } else if (skipFrom == 0 && (c == 'm' || c == 'M') && i + 1 < n &&
                       (Rtf[i + 1] == '2' || Rtf[i + 1] == '3')) {
                out += c;
                // The space ends the control word; without it the digit would be read as the
                // parameter of \super.
                out += "{\\super ";
                out += Rtf[i + 1];
                out += '}';
                i += 2;
            } else {
                out += c;
                ++i;
            }
        }
    }
    return out;
}

} // namespace rebarscope
