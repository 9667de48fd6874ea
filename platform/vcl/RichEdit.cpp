// The rich edit's layout and drawing.
#include "platform/vcl/RichEdit.h"

#include <algorithm>

#include "platform/win32/CodePage.h"
#include "platform/win32/System.h"

namespace vcl {

// ---- Attributes ----------------------------------------------------------------------------------------

std::string TTextAttributes::Name() const {
    return FOwner->FDefaults.Name;
}
void TTextAttributes::SetName(const std::string& v) {
    FOwner->FDefaults.Name = v;
}
// Sizes are held in half points, so an odd value is rounded down: 21 half points read back as 10.
int32_t TTextAttributes::Size() const {
    return FOwner->FDefaults.HalfPoints / 2;
}
// Takes the size without its sign and keeps it within 1 to 1638 points before doubling it: -12 is
// stored as 24 half points, and 0 becomes 1 point, stored as 2.
void TTextAttributes::SetSize(int32_t points) {
    FOwner->FDefaults.HalfPoints = std::clamp(points < 0 ? -points : points, 1, 1638) * 2;
}
TColor TTextAttributes::Color() const {
    return FOwner->FDefaults.Color;
}
void TTextAttributes::SetColor(TColor v) {
    // clDefault is stored as it is, because drawing resolves it later. Any other colour is turned
    // into plain RGB here, so a system colour is fixed at its value of this moment.
    FOwner->FDefaults.Color = v == clDefault ? clDefault : static_cast<TColor>(ColorToRGB(v));
}
TFontStyles TTextAttributes::Style() const {
    const TRichCharFormat& f = FOwner->FDefaults;
    TFontStyles s;
    if (f.Bold) s.Include(fsBold);
    if (f.Italic) s.Include(fsItalic);
    if (f.Underline) s.Include(fsUnderline);
    if (f.StrikeOut) s.Include(fsStrikeOut);
    return s;
}
void TTextAttributes::SetStyle(TFontStyles v) {
    TRichCharFormat& f = FOwner->FDefaults;
    f.Bold = v.Contains(fsBold);
    f.Italic = v.Contains(fsItalic);
    f.Underline = v.Contains(fsUnderline);
    f.StrikeOut = v.Contains(fsStrikeOut);
}
TFontCharset TTextAttributes::Charset() const {
    return FOwner->FDefaults.Charset;
}
void TTextAttributes::SetCharset(TFontCharset v) {
    FOwner->FDefaults.Charset = v;
}
TFontPitch TTextAttributes::Pitch() const {
    return FOwner->FDefaults.Pitch;
}
void TTextAttributes::SetPitch(TFontPitch v) {
    FOwner->FDefaults.Pitch = v;
}

// A font goes through the setters, so its size is clamped and its colour resolved; the vertical
// position in the defaults stays as it was, since no setter touches it. Other attributes hand over
// their whole default format in one copy. Any other source is left to the base class.
void TTextAttributes::Assign(TPersistent* source) {
    if (auto* font = dynamic_cast<TFont*>(source)) {
        SetName(font->Name());
        SetSize(font->Size());
        SetColor(font->Color());
        SetStyle(font->Style());
        SetCharset(font->Charset());
        SetPitch(font->Pitch());
        return;
    }
    if (auto* other = dynamic_cast<TTextAttributes*>(source)) {
        FOwner->FDefaults = other->FOwner->FDefaults;
        return;
    }
    TPersistent::Assign(source);
}

// The default is looked up when the text is laid out, not copied into paragraphs, so a paragraph
// without an alignment of its own follows later changes of this value.
TAlignment TParaAttributes::Alignment() const {
    return FOwner->FDefaultAlignment;
}
void TParaAttributes::SetAlignment(TAlignment v) {
    FOwner->FDefaultAlignment = v;
}

// ---- Lines ---------------------------------------------------------------------------------------------

int32_t TRichEditStrings::Count() const {
    // A line here is a paragraph of the document, not a wrapped line on the screen. A "\n" inside
    // a run does not add to the count either.
    return static_cast<int32_t>(FOwner->FDocument.Paragraphs.size());
}

// The reference points into FLineCache, which Changed rebuilds after every edit made through this
// class, so it must not be kept across one. The index fits both containers because the cache has
// one entry per paragraph.
const std::string& TRichEditStrings::Strings(int32_t index) const {
    CheckIndex(index);
    return FOwner->FLineCache[static_cast<size_t>(index)];
}

// Replaces the paragraph's runs with a single one in the current default format; its alignment and
// mark format stay. An empty string leaves no runs, and the line then takes its height from the
// mark format. `s` may itself refer into FLineCache: it is copied into the run before Changed
// clears the cache.
void TRichEditStrings::SetStrings(int32_t index, const std::string& s) {
    CheckIndex(index);
    TRichParagraph& p = FOwner->FDocument.Paragraphs[static_cast<size_t>(index)];
    p.Runs.clear();
    if (!s.empty()) p.Runs.push_back({s, FOwner->FDefaults});
    FOwner->Changed();
}

void TRichEditStrings::InsertObject(int32_t index, const std::string& s, TObject*) {
    // An index equal to Count is allowed and appends, which is why this check differs from the
    // CheckIndex used by the other methods.
    if (index < 0 || index > Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    TRichParagraph p;
    // The mark format gives an empty paragraph its line height, so it is set even when there is no
    // text to make a run from.
    p.MarkFormat = FOwner->FDefaults;
    if (!s.empty()) p.Runs.push_back({s, FOwner->FDefaults});
    FOwner->FDocument.Paragraphs.insert(FOwner->FDocument.Paragraphs.begin() + index, std::move(p));
    FOwner->Changed();
}

void TRichEditStrings::Delete(int32_t index) {
    CheckIndex(index);
    FOwner->FDocument.Paragraphs.erase(FOwner->FDocument.Paragraphs.begin() + index);
    FOwner->Changed();
}

void TRichEditStrings::Clear() {
    FOwner->FDocument.Paragraphs.clear();
    FOwner->Changed();
}

// Replaces the whole document with the rest of the stream. The current defaults are passed to the
// reader, so set them before loading if the text is to pick them up.
void TRichEditStrings::LoadFromStream(TStream* stream) {
    const std::string text = stream->ReadRest();
    FOwner->SetDocument(FOwner->PlainText ? ReadPlainText(text, FOwner->FDefaults)
                                          : ReadRichText(text, FOwner->FDefaults));
}

void TRichEditStrings::SaveToStream(TStream* stream) {
    const std::string text =
        FOwner->PlainText ? FOwner->FDocument.PlainText() : WriteRichText(FOwner->FDocument);
    stream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

// ---- The control ---------------------------------------------------------------------------------------

TRichEdit::TRichEdit(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    SetBounds(0, 0, 185, 89);
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::SetDocument(TRichDocument document) {
    FDocument = std::move(document);
    Changed();
}

// Must run after every change of FDocument: it rebuilds the line cache that Strings reads by
// paragraph index. The resize handler is called last, so that it already sees the new lines, and
// the height it gets costs a full layout at the control's current width.
void TRichEdit::Changed() {
    FLineCache.clear();
    for (const TRichParagraph& p : FDocument.Paragraphs) {
        std::string line;
        for (const TRichRun& run : p.Runs)
            line += run.Text;
        FLineCache.push_back(std::move(line));
    }
    Invalidate();
    if (OnResizeRequest) OnResizeRequest(this, Rect(0, 0, Width(), ContentHeight(Width())));
}

namespace {

// Superscript and subscript characters are two thirds of the size; the former stand a third of the
// full-size ascent higher, the latter a fifth lower.
int32_t EffectiveHalfPoints(const TRichCharFormat& f) {
    // 24 half points become 16. The lower bound matters for 1, which would otherwise give 0, and a
    // font height of 0 asks GDI for its default size.
    return f.Position == TRichVerticalPosition::rvNormal ? f.HalfPoints : std::max(1, f.HalfPoints * 2 / 3);
}

struct FontUse {
    TRichCharFormat Format;
    HFONT Font = nullptr;
    int Ascent = 0;
    int Descent = 0;
    int Raise = 0; // baseline shift up
};

// One unit that is never split when wrapping or drawing: a single byte, or a double-byte pair.
// Width stays 0 for tabs and line breaks, because a tab's width depends on where in the line it
// stands.
struct Character {
    std::string Bytes;
    size_t Font = 0;
    int Width = 0;
    bool Blank = false;
    bool Double = false;
    bool LineBreak = false;
    bool Tab = false;
};

// Begin and End are a half-open range that includes the trailing blanks and the line break, though
// Width does not count them. Ascent and Descent are measured from the shared baseline, and Top
// from the top of the whole layout.
struct LineBox {
    size_t Paragraph = 0;
    size_t Begin = 0, End = 0; // characters of the paragraph
    int Width = 0;             // without trailing blanks
    int Ascent = 0, Descent = 0;
    int Top = 0;
};

} // namespace

// The result of one LayOut call, used by ContentHeight and FormatRange and then dropped. It owns
// its fonts, so none of them may still be selected into a device context when it is destroyed.
// Paragraphs and Alignments run parallel to the document's paragraphs.
struct TRichEdit::Layout {
    HDC Dc = nullptr;
    std::vector<FontUse> Fonts;
    std::vector<std::vector<Character>> Paragraphs;
    std::vector<TAlignment> Alignments;
    std::vector<LineBox> Lines;
    int Height = 0;

    ~Layout() {
        for (FontUse& f : Fonts)
            if (f.Font) DeleteObject(f.Font);
    }

    // Returns an index rather than a reference, since Fonts may grow and move on a later call.
    // Drawing takes the text colour from the stored Format too, so formats that differ in colour
    // need entries of their own.
    size_t FontFor(const TRichCharFormat& format) {
        for (size_t i = 0; i < Fonts.size(); ++i)
            if (Fonts[i].Format == format) return i;
        FontUse use;
        use.Format = format;
        const int dpi = std::max(1, GetDeviceCaps(Dc, LOGPIXELSY));
        auto make = [&](int32_t halfPoints) {
            // There are 144 half points to the inch, so 24 of them at 96 dpi give MulDiv(24, 96,
            // 144) = 16 pixels. The minus sign asks for that character height without the internal
            // leading.
            return CreateFont(-MulDiv(halfPoints, dpi, 144), 0, 0, 0, format.Bold ? FW_BOLD : FW_NORMAL,
                              format.Italic, format.Underline, format.StrikeOut, format.Charset,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              format.Pitch == TFontPitch::fpFixed      ? FIXED_PITCH
                              : format.Pitch == TFontPitch::fpVariable ? VARIABLE_PITCH
                                                                       : DEFAULT_PITCH,
                              format.Name.c_str());
        };
        use.Font = make(EffectiveHalfPoints(format));
        HGDIOBJ old = SelectObject(Dc, use.Font);
        TEXTMETRICA tm;
        GetTextMetrics(Dc, &tm);
        use.Ascent = tm.tmAscent;
        use.Descent = tm.tmDescent;
        SelectObject(Dc, old);
        // The shift is taken from the full-size font, so that font is made briefly just to be
        // measured. With a full-size ascent of 15, a superscript is raised by 5 and a subscript
        // gets -3.
        if (format.Position != TRichVerticalPosition::rvNormal) {
            HFONT full = make(format.HalfPoints);
            old = SelectObject(Dc, full);
            GetTextMetrics(Dc, &tm);
            SelectObject(Dc, old);
            DeleteObject(full);
            use.Raise = format.Position == TRichVerticalPosition::rvSuperscript ? tm.tmAscent / 3
                                                                                : -(tm.tmAscent / 5);
        }
        Fonts.push_back(use);
        return Fonts.size() - 1;
    }
};

std::unique_ptr<TRichEdit::Layout> TRichEdit::LayOut(HDC dc, int32_t width) {
    auto layout = std::make_unique<Layout>();
    layout->Dc = dc;
    const int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    // 720 twips are half an inch: 48 pixels at 96 dpi. The lower bound keeps the remainder
    // operations below from dividing by zero.
    const int tabStop = std::max(1, MulDiv(720, dpiX, 1440)); // every half inch
    int y = 0;
    for (size_t pi = 0; pi < FDocument.Paragraphs.size(); ++pi) {
        const TRichParagraph& p = FDocument.Paragraphs[pi];
        std::vector<Character> chars;
        for (const TRichRun& run : p.Runs) {
            const size_t font = layout->FontFor(run.Format);
            HGDIOBJ old = SelectObject(dc, layout->Fonts[font].Font);
            for (size_t i = 0; i < run.Text.size();) {
                Character c;
                c.Font = font;
                // A lead byte with no byte after it in the same run is taken as a single
                // character; pairs are not joined across runs.
                const bool lead = IsDBCSLeadByte(static_cast<BYTE>(run.Text[i])) && i + 1 < run.Text.size();
                c.Bytes = run.Text.substr(i, lead ? 2 : 1);
                i += c.Bytes.size();
                c.Double = lead;
                c.Blank = c.Bytes == " ";
                c.LineBreak = c.Bytes == "\n";
                c.Tab = c.Bytes == "\t";
                if (!c.LineBreak && !c.Tab) {
                    SIZE size{};
                    GetTextExtentPoint32A(dc, c.Bytes.data(), static_cast<int>(c.Bytes.size()), &size);
                    c.Width = size.cx;
                }
                chars.push_back(std::move(c));
            }
            SelectObject(dc, old);
        }
        const size_t markFont = layout->FontFor(p.MarkFormat);
        // Measures the characters from `begin` up to `end`, places the line at y and moves y down
        // by its height. It reads `chars`, so every line of a paragraph must be finished before
        // `chars` is moved into the layout.
        auto finishLine = [&](size_t begin, size_t end) {
            LineBox line;
            line.Paragraph = pi;
            line.Begin = begin;
            line.End = end;
            int x = 0, visible = 0;
            for (size_t i = begin; i < end; ++i) {
                const Character& c = chars[i];
                const FontUse& f = layout->Fonts[c.Font];
                // A shift moves height from one side of the baseline to the other: a font with
                // ascent 10, descent 3 and a raise of -3 needs 7 pixels above and 6 below.
                line.Ascent = std::max(line.Ascent, f.Ascent + f.Raise);
                line.Descent = std::max(line.Descent, f.Descent - f.Raise);
                // A tab reaches to the next multiple of tabStop from the line's start: with stops
                // of 48, a tab at x = 50 is 46 wide, and one at exactly 48 is a full 48. The
                // wrapping loop and FormatRange use the same rule and must stay in step with it.
                x += c.Tab ? tabStop - x % tabStop : c.Width;
                if (!c.Blank && !c.LineBreak) visible = x;
            }
            // Without any characters there is no font to take the height from, so the paragraph
            // mark's font gives it.
            if (line.Ascent == 0 && line.Descent == 0) {
                const FontUse& f = layout->Fonts[markFont];
                line.Ascent = f.Ascent;
                line.Descent = f.Descent;
            }
            line.Width = visible;
            line.Top = y;
            y += line.Ascent + line.Descent;
            layout->Lines.push_back(line);
        };
        size_t start = 0;
        // The body runs at least once, so an empty paragraph still gets a line.
        do {
            int x = 0;
            size_t lastBreak = start, i = start, end = chars.size();
            for (; i < chars.size(); ++i) {
                const Character& c = chars[i];
                if (c.LineBreak) {
                    end = i + 1;
                    break;
                }
                const int w = c.Tab ? tabStop - x % tabStop : c.Width;
                // Blanks may run past the edge instead of wrapping. The test i > start leaves at
                // least one character on each line, so the loop moves on even when a single
                // character is wider than `width`.
                if (x + w > width && i > start && !c.Blank) {
                    // With characters 10 wide and a width of 60, "ab cdefg" overflows at "f"; the
                    // last break is after the blank, so the line is "ab " and the next begins at
                    // "c". Without a break since the line's start, the word is cut before the
                    // character that overflows.
                    end = lastBreak > start ? lastBreak : i;
                    break;
                }
                x += w;
                // A line may end after a blank, a tab or a double-byte character, and also just
                // before a double-byte character.
                if (c.Blank || c.Tab || c.Double || (i + 1 < chars.size() && chars[i + 1].Double))
                    lastBreak = i + 1;
            }
            finishLine(start, end);
            start = end;
        } while (start < chars.size());
        layout->Paragraphs.push_back(std::move(chars));
        // From here on the alignment is settled, and drawing needs no look at the document's
        // paragraphs.
        layout->Alignments.push_back(p.AlignmentSet ? p.Alignment : FDefaultAlignment);
    }
    layout->Height = y;
    return layout;
}

int32_t TRichEdit::ContentHeight(int32_t width) {
    HDC screen = GetDC(nullptr);
    // The temporary layout dies at the end of this statement, so its fonts are deleted before the
    // screen context is released. A document without paragraphs gives 0.
    const int32_t height = LayOut(screen, width)->Height;
    ReleaseDC(nullptr, screen);
    return height;
}

LRESULT TRichEdit::FormatRange(const FORMATRANGE* range) {
    // Nothing is kept between calls, so there is nothing to free.
    if (!range || !range->hdc) return 0;
    HDC dc = range->hdc;
    const int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    const int dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    // Twips to device pixels: 1440 twips are 96 pixels at 96 dpi.
    const RECT r{MulDiv(range->rc.left, dpiX, 1440), MulDiv(range->rc.top, dpiY, 1440),
                 MulDiv(range->rc.right, dpiX, 1440), MulDiv(range->rc.bottom, dpiY, 1440)};
    if (r.right <= r.left || r.bottom <= r.top) return 0;
    // The clip region, background mode, text alignment and text colour set below are all undone by
    // the RestoreDC at the end, so the caller gets its context back as it was.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    if (FBackColorSet) {
        HBRUSH brush = CreateSolidBrush(FBackColor);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    auto layout = LayOut(range->hdcTarget ? range->hdcTarget : dc, r.right - r.left);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    const int dpiTab = MulDiv(720, dpiX, 1440);
    LRESULT drawn = 0;
    for (const LineBox& line : layout->Lines) {
        const int top = r.top + line.Top;
        // Tops never decrease, so nothing further down can show. A line that starts inside the
        // rectangle but reaches below it is drawn and clipped.
        if (top >= r.bottom) break;
        const auto& chars = layout->Paragraphs[line.Paragraph];
        const TAlignment align = layout->Alignments[line.Paragraph];
        const int room = (r.right - r.left) - line.Width;
        // In a rectangle 200 wide, a line of 80 leaves a room of 120: it starts at 120 when
        // right-justified and at 60 when centred.
        int x = r.left + (align == taRightJustify ? room : align == taCenter ? room / 2 : 0);
        const int baseline = top + line.Ascent;
        // Tab stops count from the line's own start, not from the rectangle's edge, so this runs
        // beside x, which includes the shift for the alignment.
        int lineX = 0;
        for (size_t i = line.Begin; i < line.End;) {
            const Character& c = chars[i];
            if (c.Tab || c.LineBreak) {
                const int w = c.Tab ? std::max(1, dpiTab) - lineX % std::max(1, dpiTab) : 0;
                x += w;
                lineX += w;
                ++i;
                ++drawn;
                continue;
            }
            // Characters of one font in a row go out together.
            std::string text;
            int w = 0;
            size_t j = i;
            for (; j < line.End && chars[j].Font == c.Font && !chars[j].Tab && !chars[j].LineBreak; ++j) {
                text += chars[j].Bytes;
                w += chars[j].Width;
            }
            const FontUse& f = layout->Fonts[c.Font];
            HGDIOBJ old = SelectObject(dc, f.Font);
            // A run without a colour takes the default attributes' colour as it is now, and if
            // that is clDefault too, the window text colour.
            const TColor colour = f.Format.Color == clDefault ? FDefaults.Color : f.Format.Color;
            SetTextColor(dc, ColorToRGB(colour == clDefault ? clWindowText : colour));
            // The text is aligned by its top, so its ascent is taken off the baseline: with a
            // baseline at 20, an ascent of 8 and a raise of 4, the top is at 8. This puts fonts of
            // different sizes on one baseline.
            TextOutA(dc, x, baseline - f.Raise - f.Ascent, text.data(), static_cast<int>(text.size()));
            SelectObject(dc, old);
            x += w;
            lineX += w;
            drawn += static_cast<LRESULT>(j - i);
            i = j;
        }
        drawn += 1; // the paragraph or line end
    }
    RestoreDC(dc, saved);
    return drawn;
}

void TRichEdit::WndProc(TMessage& message) {
    switch (message.Msg) {
    case EM_FORMATRANGE:
        message.Result =
            message.WParam ? FormatRange(reinterpret_cast<const FORMATRANGE*>(message.LParam)) : 0;
        return;
    case EM_SETBKGNDCOLOR: {
        // The answer is the colour stored before this message. Going back to the default only
        // clears the flag, so the stored colour remains and is what the next call returns.
        const LRESULT previous = FBackColor;
        FBackColorSet = message.WParam == 0;
        if (FBackColorSet) FBackColor = static_cast<COLORREF>(message.LParam) & 0xFFFFFF;
        message.Result = previous;
        return;
    }
    case EM_REQUESTRESIZE:
        if (OnResizeRequest) OnResizeRequest(this, Rect(0, 0, Width(), ContentHeight(Width())));
        return;
    default:
        TWinControl::WndProc(message);
    }
}

} // namespace vcl
