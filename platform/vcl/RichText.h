// The text of a rich edit as paragraphs of formatted runs, and its rich text format: a reader of the subset
// this library understands and the writer the rich edit saves with. Texts are bytes of the system code
// page (GBK). The reader only formats: pictures, objects, fields' instructions and every other destination
// are skipped, nothing named in a text is ever opened or resolved. Bad input never fails: unbalanced
// groups close at the end of the text, groups nested deeper than MaxRtfNesting are skipped whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

enum class TRichVerticalPosition { rvNormal, rvSuperscript, rvSubscript };

// How a run of characters looks. Colour clDefault is the default attributes' colour.
struct TRichCharFormat {
    std::string Name = "宋体";
    int32_t HalfPoints = 18;
    TFontCharset Charset = DEFAULT_CHARSET;
    TFontPitch Pitch = TFontPitch::fpDefault;
    TColor Color = clDefault;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TRichVerticalPosition Position = TRichVerticalPosition::rvNormal;
    bool operator==(const TRichCharFormat&) const = default;
};

// Characters of one format. A line break inside a paragraph is '\n', a tab '\t'.
struct TRichRun {
    std::string Text;
    TRichCharFormat Format;
};

struct TRichParagraph {
    TAlignment Alignment = taLeftJustify;
    // Whether the text set the alignment (else the control's default alignment applies).
    bool AlignmentSet = false;
    std::vector<TRichRun> Runs;
    // The format of the paragraph's end: the height of an empty paragraph.
    TRichCharFormat MarkFormat;
};

struct TRichDocument {
    std::vector<TRichParagraph> Paragraphs;
    // The paragraphs' characters, each ended by CR LF except the last.
    std::string PlainText() const;
};

constexpr int MaxRtfNesting = 100;

// Whether the text is rich text (starts with "{\rtf"); anything else is plain text.
bool IsRichText(std::string_view text);
// Rich or plain text as paragraphs; `defaults` formats what the text does not format itself, `\plain`
// returns to it.
TRichDocument ReadRichText(std::string_view text, const TRichCharFormat& defaults);
// Plain text: one paragraph per line (CR LF, LF or CR), all in `defaults`.
TRichDocument ReadPlainText(std::string_view text, const TRichCharFormat& defaults);
// Rich text of the document. Each run is a group of its own that starts with its whole format; its
// characters follow verbatim, with "\\", "\{" and "\}" for the three characters that need it.
std::string WriteRichText(const TRichDocument& document);

} // namespace vcl
