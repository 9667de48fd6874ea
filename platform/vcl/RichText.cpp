// Reading and writing the rich text format subset of the rich edit.
#include "platform/vcl/RichText.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace vcl {

// The separator goes in front of each paragraph but the first, so paragraphs "a", "b" and an empty
// one give "a\r\nb\r\n". A '\n' inside a run is copied as it is, which keeps a line break distinct
// from a paragraph end.
std::string TRichDocument::PlainText() const {
    std::string out;
    for (size_t i = 0; i < Paragraphs.size(); ++i) {
        if (i) out += "\r\n";
        for (const TRichRun& run : Paragraphs[i].Runs)
            out += run.Text;
    }
    return out;
}

// A text shorter than five bytes just yields a shorter view here and compares unequal, so the
// empty text needs no check of its own.
bool IsRichText(std::string_view text) {
    return text.substr(0, 5) == "{\\rtf";
}

// Each line end flushes the line collected so far, and one more flush follows the loop. The result
// therefore has at least one paragraph: "" gives a single empty one, and "a\n" gives "a" and an
// empty one.
TRichDocument ReadPlainText(std::string_view text, const TRichCharFormat& defaults) {
    TRichDocument doc;
    TRichParagraph paragraph;
    paragraph.MarkFormat = defaults;
    std::string line;
    auto flush = [&] {
        TRichParagraph p = paragraph;
        // An empty line gets no run at all; its format is carried by MarkFormat alone.
        if (!line.empty()) p.Runs.push_back({line, defaults});
        doc.Paragraphs.push_back(std::move(p));
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // Steps onto the LF of a CR LF pair so that the loop passes both. Without it "a\r\nb"
            // would gain an empty paragraph in the middle.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            flush();
        } else {
            line += c;
        }
    }
    flush();
    return doc;
}

namespace {

// Lead bytes of code page 936: the byte after one belongs to the same character.
bool IsLead(char c) {
    // Plain char may be signed, and then 0x81 would be negative and fail the range test; the cast
    // compares the byte's value.
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

// The trail range overlaps ASCII: the backslash (0x5C) and the braces (0x7B, 0x7D) lie in it. A
// byte can thus be told from syntax only by looking at the byte before it, which is what WriteText
// does.
bool IsTrail(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// A character given by its Unicode value as bytes of code page 936; "?" for one the code page lacks.
std::string UnicodeToAnsi(uint32_t code) {
    iconv_t cd = iconv_open("GBK", "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
    // The value is laid out low byte first to match UTF-32LE whatever the byte order of the
    // machine: 20013 (0x4E2D) becomes 2D 4E 00 00.
    char in[4] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
                  static_cast<char>((code >> 16) & 0xFF), static_cast<char>((code >> 24) & 0xFF)};
    char out[8];
    char* inp = in;
    char* outp = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    // The descriptor is closed before the result is examined, so both returns below leave nothing
    // open.
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || outp == out) return "?";
    return std::string(out, static_cast<size_t>(outp - out));
}

// Where the characters of a group go: into the paragraph, into a font name, to the end of a colour
// entry, or nowhere.
enum class Destination { Body, FontTable, ColorTable, Skip };

struct GroupState {
    TRichCharFormat Format;
    TAlignment Alignment = taLeftJustify;
    bool AlignmentSet = false;
    Destination Dest = Destination::Body;
    int UnicodeSkip = 1;
};

struct FontEntry {
    std::string Name;
    TFontCharset Charset = DEFAULT_CHARSET;
};

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose content is never shown: tables we do not keep, pictures, objects, field
// instructions, document information.
bool IsSkippedDestination(std::string_view word) {
    static const char* const skipped[] = {"pict",       "object",
                                          "objdata",    "objclass",
                                          "fldinst",    "stylesheet",
                                          "info",       "header",
                                          "headerl",    "headerr",
                                          "headerf",    "footer",
                                          "footerl",    "footerr",
                                          "footerf",    "footnote",
                                          "listtable",  "listoverridetable",
                                          "themedata",  "colorschememapping",
                                          "datastore",  "latentstyles",
                                          "rsidtbl",    "generator",
                                          "xmlnstbl",   "pgdsctbl",
                                          "nonshppict", "shp",
                                          "shpinst",    "bkmkstart",
                                          "bkmkend",    "template",
                                          "filetbl",    "revtbl",
                                          "userprops",  "xe",
                                          "tc",         "txe",
                                          "annotation", "atnid",
                                          "atnauthor",  "private",
                                          "mmathPr",    "passwordhash",
                                          "result"};
    for (const char* s : skipped)
        if (word == s) return true;
    return false;
}

// Reads the text in a single pass. Run hands braces to the group stack, controls to ControlAt and
// Word, and other bytes to Text, which routes them by the destination of the innermost group.
// Characters gather in FParagraph, and EndParagraph moves that into FDocument. An object serves
// one Run, because the document is moved out at the end, and the text must outlive it since FText
// is only a view.
class Reader {
public:
    Reader(std::string_view text, const TRichCharFormat& defaults) : FText(text), FDefaults(defaults) {
        // EndParagraph sets this for the paragraphs it starts; the first one has no predecessor
        // and gets it here.
        FParagraph.MarkFormat = defaults;
    }

    TRichDocument Run() {
        // The outer group is the first character.
        size_t i = 0;
        // Every branch moves i on by at least one byte, so the loop ends on any input.
        while (i < FText.size()) {
            const char c = FText[i];
            if (c == '{') {
                OpenGroup();
                ++i;
            } else if (c == '}') {
                ++i;
                // Whatever follows the end of the outer group is ignored: "{\rtf1 a}}}b" reads as
                // "a".
                if (CloseGroup()) break;
            } else if (c == '\\') {
                i = ControlAt(i);
            } else {
                // Bare line ends only lay out the source and are no text. One after a backslash
                // goes through ControlAt and does end a paragraph.
                if (c != '\r' && c != '\n') Text(c);
                ++i;
            }
        }
        // The last paragraph needs no \par, and the document is never empty. A text that ends in
        // \par gets an empty paragraph after it: "a\par b\par" has three.
        EndParagraph();
        return std::move(FDocument);
    }

private:
    GroupState& State() { return FStack.back(); }
    bool Skipping() const {
        return FOverflow > 0 || (!FStack.empty() && FStack.back().Dest == Destination::Skip);
    }

    void OpenGroup() {
        // Beyond the limit groups are only counted, not stacked, so memory stays bounded however
        // deep the text nests. The first group past MaxRtfNesting makes the count 1, and all
        // groups inside it add to the same count.
        if (FOverflow > 0 || FStack.size() >= static_cast<size_t>(MaxRtfNesting)) {
            ++FOverflow;
            return;
        }
        if (FStack.empty()) {
            GroupState first;
            first.Format = FDefaults;
            FStack.push_back(first);
        } else {
            // The copy includes the destination, which is how everything nested in a skipped group
            // is skipped too. push_back accepts an element of the same vector even when it has to
            // grow.
            FStack.push_back(FStack.back());
            // A colour or font entry in its own group still belongs to its table.
        }
        FPendingSkip = 0;
    }

    // True when the outer group closed: the text ends there.
    bool CloseGroup() {
        FPendingSkip = 0;
        // Uncounted in the stack, the overflowed groups are the innermost ones and so close first;
        // the stacked states stay untouched until the count is back to zero.
        if (FOverflow > 0) {
            --FOverflow;
            return false;
        }
        if (FStack.empty()) return true;
        // Stores a font whose entry ends with its group instead of a semicolon. It must come
        // before the pop, while the state of the closing group is still on top. After a semicolon
        // the name is already empty and nothing is stored twice.
        if (State().Dest == Destination::FontTable) FinishFontEntry();
        FStack.pop_back();
        return FStack.empty();
    }

    void FinishFontEntry() {
        // A name without a valid \f number is dropped, and a number defined twice keeps the later
        // entry.
        if (FFontIndex >= 0 && !FFontName.empty()) FFonts[FFontIndex] = {FFontName, FFontCharset};
        FFontName.clear();
    }

    void Text(char c) {
        if (FStack.empty() || Skipping()) return;
        if (FPendingSkip > 0) {
            --FPendingSkip;
            return;
        }
        switch (State().Dest) {
        case Destination::FontTable:
            if (c == ';') {
                FinishFontEntry();
            } else {
                FFontName += c;
            }
            return;
        case Destination::ColorTable:
            if (c == ';') {
                // Red is the low byte: \red1\green2\blue3 gives 0x030201. An entry with no
                // component, such as the usual empty first one, stands for the default colour.
                FColors.push_back(FColorSet ? static_cast<TColor>(FRed | FGreen << 8 | FBlue << 16)
                                            : clDefault);
                FRed = FGreen = FBlue = 0;
                FColorSet = false;
            }
            return;
        case Destination::Skip:
            return;
        case Destination::Body:
            break;
        }
        // Bytes come one at a time. The two halves of a double-byte character meet again in
        // Append, which adds to the last run while the format is unchanged.
        Append(std::string(1, c));
    }

    void Append(const std::string& bytes) {
        ApplyParagraph();
        auto& runs = FParagraph.Runs;
        // A new run starts only where the format really differs, not at each brace: "a{\b0 b}" in
        // a text that is not bold is the single run "ab".
        if (!runs.empty() && runs.back().Format == State().Format) {
            runs.back().Text += bytes;
        } else {
            runs.push_back({bytes, State().Format});
        }
    }

    void ApplyParagraph() {
        // Taken over with each piece of text rather than at the paragraph's end. In "{\qc a}\par"
        // the group that set the centring is gone by the time \par is read, yet the paragraph
        // stays centred.
        FParagraph.Alignment = State().Alignment;
        FParagraph.AlignmentSet = State().AlignmentSet;
    }

    void EndParagraph() {
        FDocument.Paragraphs.push_back(std::move(FParagraph));
        FParagraph = TRichParagraph{};
        // Run calls this once more after the outer group has closed. The stack is empty then and
        // State() would have no element to return.
        FParagraph.MarkFormat = FStack.empty() ? FDefaults : State().Format;
    }

    // Reads the control at text[i] (a backslash) and acts on it; returns the position after it.
    size_t ControlAt(size_t i) {
        ++i;
        if (i >= FText.size()) return i;
        const char c = FText[i];
        if (!IsLetter(c)) {
            // Control symbols.
            if (c == '\'') {
                // The bounds are tested digit by digit because the text may end inside the escape.
                // In "\'4" at the end, hi is 4 and lo is -1, and the position returned is just
                // past the 4.
                const int hi = i + 1 < FText.size() ? HexValue(FText[i + 1]) : -1;
                const int lo = i + 2 < FText.size() ? HexValue(FText[i + 2]) : -1;
                if (hi < 0 || lo < 0) return i + 1 + (hi >= 0 ? 1 : 0); // a broken escape is no character
                // Going through Text lets an escaped byte follow the destination, so font names
                // may be written this way, and lets it count as a fallback character.
                Text(static_cast<char>(hi * 16 + lo));
                return i + 3;
            }
            if (c == '*') {
                if (!FStack.empty()) State().Dest = Destination::Skip;
                return i + 1;
            }
            if (c == '\\' || c == '{' || c == '}') {
                Text(c);
            } else if (c == '~') {
                Text(' ');
            } else if (c == '\r' || c == '\n') {
                // For a backslash before CR LF the CR ends the paragraph here and Run drops the
                // LF, so only one paragraph ends.
                Word("par", false, 0);
            } else if (c == '_') {
                Text('-');
            }
            return i + 1;
        }
        size_t end = i;
        while (end < FText.size() && IsLetter(FText[end]) && end - i < 32)
            ++end;
        const std::string_view word = FText.substr(i, end - i);
        while (end < FText.size() && IsLetter(FText[end]))
            ++end; // an overlong word is no word we know
        bool hasParam = false;
        int64_t param = 0;
        bool negative = false;
        // A minus is a sign only with a digit behind it; otherwise it is text, and "\b-x" shows
        // "-x".
        if (end < FText.size() && FText[end] == '-' && end + 1 < FText.size() && FText[end + 1] >= '0' &&
            FText[end + 1] <= '9') {
            negative = true;
            ++end;
        }
        while (end < FText.size() && FText[end] >= '0' && FText[end] <= '9') {
            hasParam = true;
            // Stops adding digits once the value has nine of them, so it is at most 999999999 and
            // fits the int32_t cast below. The remaining digits are still consumed and do not leak
            // into the text.
            if (param < 100000000) param = param * 10 + (FText[end] - '0');
            ++end;
        }
        // One space belongs to the control as its delimiter; a second one is text.
        if (end < FText.size() && FText[end] == ' ') ++end;
        Word(word, hasParam, static_cast<int32_t>(negative ? -param : param));
        return end;
    }

    void Word(std::string_view w, bool hasParam, int32_t n) {
        FPendingSkip = 0;
        if (FStack.empty() || Skipping()) return;
        GroupState& s = State();
        // A switch without a number turns on, as does any number but 0: \b and \b1 set bold, \b0
        // clears it.
        const bool on = !hasParam || n != 0;
        if (IsSkippedDestination(w)) {
            s.Dest = Destination::Skip;
            return;
        }
        if (w == "fonttbl") {
            s.Dest = Destination::FontTable;
            // Until the first \f names a number, collected characters belong to no font and are
            // discarded.
            FFontIndex = -1;
            return;
        }
        if (w == "colortbl") {
            s.Dest = Destination::ColorTable;
            return;
        }
        if (s.Dest == Destination::FontTable) {
            if (w == "f") {
                // Stores the previous entry under its own number before the number changes, for
                // tables that leave out the semicolon. The charset is reset as well, so an entry
                // without \fcharset does not inherit its neighbour's; \fcharset therefore has to
                // follow \f.
                FinishFontEntry();
                FFontIndex = n;
                FFontCharset = DEFAULT_CHARSET;
            } else if (w == "fcharset") {
                FFontCharset = static_cast<TFontCharset>(std::clamp(n, 0, 255));
            }
            return;
        }
        if (s.Dest == Destination::ColorTable) {
            // Keeps each component within its byte, so that the shifts in Text cannot spill into
            // the next one.
            const int v = std::clamp(n, 0, 255);
            if (w == "red") FRed = v, FColorSet = true;
            if (w == "green") FGreen = v, FColorSet = true;
            if (w == "blue") FBlue = v, FColorSet = true;
            return;
        }
        // Refers into the top of the stack. It stays valid because nothing below opens or closes a
        // group.
        TRichCharFormat& f = s.Format;
        if (w == "par") {
            // The alignment stays in the group state and carries over to the next paragraph until
            // \pard or another alignment word.
            EndParagraph();
        } else if (w == "line") {
            Append("\n");
        } else if (w == "tab") {
            Append("\t");
        } else if (w == "pard") {
            // \pard leaves the alignment unset, so the control's default applies, whereas \ql
            // below asks for left explicitly.
            s.Alignment = taLeftJustify;
            s.AlignmentSet = false;
        } else if (w == "ql" || w == "qj") {
            s.Alignment = taLeftJustify;
            s.AlignmentSet = true;
        } else if (w == "qr") {
            s.Alignment = taRightJustify;
            s.AlignmentSet = true;
        } else if (w == "qc") {
            s.Alignment = taCenter;
            s.AlignmentSet = true;
        } else if (w == "plain") {
            f = FDefaults;
        } else if (w == "f") {
            const auto it = FFonts.find(n);
            // An unknown number leaves the current font as it is. The font table has to come
            // before the text that uses it.
            if (it != FFonts.end()) {
                f.Name = it->second.Name;
                f.Charset = it->second.Charset;
            }
        } else if (w == "fs") {
            if (hasParam && n > 0) f.HalfPoints = std::min(n, 3276);
        } else if (w == "b") {
            f.Bold = on;
        } else if (w == "i") {
            f.Italic = on;
        } else if (w == "ul") {
            f.Underline = on;
        } else if (w == "ulnone") {
            f.Underline = false;
        } else if (w == "strike") {
            f.StrikeOut = on;
        } else if (w == "cf") {
            // The number is the position in the colour table. With ";\red255\green0\blue0;" \cf1
            // is red; \cf0, a negative number or one past the table gives the default colour.
            f.Color = n > 0 && static_cast<size_t>(n) < FColors.size() ? FColors[static_cast<size_t>(n)]
                                                                       : clDefault;
        } else if (w == "super") {
            f.Position = on ? TRichVerticalPosition::rvSuperscript : TRichVerticalPosition::rvNormal;
        } else if (w == "sub") {
            f.Position = on ? TRichVerticalPosition::rvSubscript : TRichVerticalPosition::rvNormal;
        } else if (w == "nosupersub") {
            f.Position = TRichVerticalPosition::rvNormal;
        } else if (w == "uc") {
            s.UnicodeSkip = std::clamp(n, 0, 16);
        } else if (w == "u") {
            UnicodeChar(n);
        } else if (w == "emdash" || w == "endash") {
            Append("-");
        } else if (w == "bullet") {
            Append("*");
        } else if (w == "lquote" || w == "rquote") {
            Append("'");
        } else if (w == "ldblquote" || w == "rdblquote") {
            Append("\"");
        }
        // Every other control word changes nothing this rich edit shows.
    }

    void UnicodeChar(int32_t n) {
        // Values above 32767 are written as negative 16-bit numbers: -10179 stands for 55357
        // (0xD83D), which is half a surrogate pair and becomes "?".
        const auto code = static_cast<uint32_t>(n < 0 ? n + 65536 : n);
        // Halves of surrogate pairs and the null character are no characters of their own.
        const std::string bytes = code == 0 || (code >= 0xD800 && code < 0xE000) ? "?" : UnicodeToAnsi(code);
        if (State().Dest == Destination::Body) Append(bytes);
        // Set even when the character became "?", since the fallback text that follows must be
        // dropped either way.
        FPendingSkip = State().UnicodeSkip;
    }

    std::string_view FText;
    TRichCharFormat FDefaults;
    std::vector<GroupState> FStack;
    // Open groups past the nesting limit; while it is above zero, no text or control word has any
    // effect.
    int FOverflow = 0;
    int FPendingSkip = 0;
    // Keyed by the number in the text, which may have gaps and come in any order.
    std::map<int32_t, FontEntry> FFonts;
    int32_t FFontIndex = -1;
    std::string FFontName;
    TFontCharset FFontCharset = DEFAULT_CHARSET;
    std::vector<TColor> FColors;
    int FRed = 0, FGreen = 0, FBlue = 0;
    // Tells black, written as \red0\green0\blue0, from an entry without components.
    bool FColorSet = false;
    TRichParagraph FParagraph;
    TRichDocument FDocument;
};

void WriteEscapedByte(std::string& out, char c) {
    char buffer[8];
    // The inner cast prevents sign extension: a negative char would print as ffffff81 instead of
    // 81.
    std::snprintf(buffer, sizeof buffer, "\\'%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    out += buffer;
}

// Characters verbatim, except the few that the format reserves. A double-byte character whose trail byte is
// a reserved one is written as two escaped bytes, so that no reader takes its trail byte for syntax.
void WriteText(std::string& out, std::string_view text, bool inTable) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Pairs are tested first, so a trail byte is never judged as a character of its own. A
        // lead byte without a valid trail falls through and is written as a single byte.
        if (IsLead(c) && i + 1 < text.size() && IsTrail(text[i + 1])) {
            const char t = text[i + 1];
            if (t == '\\' || t == '{' || t == '}' || (inTable && t == ';')) {
                WriteEscapedByte(out, c);
                WriteEscapedByte(out, t);
            } else {
                out += c;
                out += t;
            }
            ++i;
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (c == '\t') {
            // The space ends the control word and is consumed on reading; without it a following
            // letter would join the word.
            out += "\\tab ";
        } else if (c == '\n') {
            out += "\\line ";
        } else if (static_cast<unsigned char>(c) < 0x20 || (inTable && c == ';')) {
            // Control bytes are escaped because a bare CR would be dropped on reading.
            WriteEscapedByte(out, c);
        } else {
            out += c;
        }
    }
}

} // namespace

TRichDocument ReadRichText(std::string_view text, const TRichCharFormat& defaults) {
    if (!IsRichText(text)) return ReadPlainText(text, defaults);
    return Reader(text, defaults).Run();
}

// Builds the body first and the header last: the font and colour tables are complete only once
// every format has been through fontOf and colorOf, while the text needs the tables in front.
std::string WriteRichText(const TRichDocument& document) {
    std::vector<std::pair<std::string, TFontCharset>> fonts;
    std::vector<TColor> colors;
    auto fontOf = [&](const TRichCharFormat& f) {
        const auto key = std::make_pair(f.Name, f.Charset);
        const auto it = std::find(fonts.begin(), fonts.end(), key);
        if (it != fonts.end()) return static_cast<int>(it - fonts.begin());
        fonts.push_back(key);
        return static_cast<int>(fonts.size() - 1);
    };
    auto colorOf = [&](TColor c) {
        // Number 0 is the empty entry that opens the colour table, so real colours are numbered
        // from 1, hence the +1 below.
        if (c == clDefault) return 0;
        // Documents hold resolved colours (the rich edit resolves system colours when they are set).
        const uint32_t rgb = static_cast<uint32_t>(c) & 0xFFFFFF;
        const auto it = std::find(colors.begin(), colors.end(), static_cast<TColor>(rgb));
        if (it != colors.end()) return static_cast<int>(it - colors.begin()) + 1;
        colors.push_back(static_cast<TColor>(rgb));
        return static_cast<int>(colors.size());
    };
    // The words that set a format: all of them for a paragraph's base, only the differences for a run.
    auto words = [&](const TRichCharFormat& f, const TRichCharFormat* base) {
        std::string h;
        if (!base || f.Name != base->Name || f.Charset != base->Charset)
            h += "\\f" + std::to_string(fontOf(f));
        if (!base || f.HalfPoints != base->HalfPoints) h += "\\fs" + std::to_string(f.HalfPoints);
        if (!base || f.Color != base->Color) h += "\\cf" + std::to_string(colorOf(f.Color));
        auto flag = [&](bool TRichCharFormat::*field, const char* on, const char* off) {
            if (!base || f.*field != base->*field) h += f.*field ? on : off;
        };
        flag(&TRichCharFormat::Bold, "\\b", "\\b0");
        flag(&TRichCharFormat::Italic, "\\i", "\\i0");
        flag(&TRichCharFormat::Underline, "\\ul", "\\ulnone");
        flag(&TRichCharFormat::StrikeOut, "\\strike", "\\strike0");
        if (!base || f.Position != base->Position)
            h += f.Position == TRichVerticalPosition::rvSuperscript ? "\\super"
                 : f.Position == TRichVerticalPosition::rvSubscript ? "\\sub"
                                                                    : "\\nosupersub";
        return h;
    };

    // Each paragraph starts with its first run's whole format; runs that differ are groups that set only
    // the difference, the others are plain text at the paragraph's level.
    std::string body;
    for (size_t i = 0; i < document.Paragraphs.size(); ++i) {
        const TRichParagraph& p = document.Paragraphs[i];
        // Empty runs are passed over here and below, so they neither set the base format nor leave
        // empty groups.
        const auto first =
            std::find_if(p.Runs.begin(), p.Runs.end(), [](const TRichRun& r) { return !r.Text.empty(); });
        const TRichCharFormat base = first != p.Runs.end() ? first->Format : p.MarkFormat;
        // The previous paragraph's alignment and format are still in force at this level. \pard
        // clears the first, and the full set of words after it replaces the second.
        body += "\\pard";
        if (p.AlignmentSet)
            body += p.Alignment == taCenter ? "\\qc" : p.Alignment == taRightJustify ? "\\qr" : "\\ql";
        // The space delimits the last control word from the text behind it.
        body += words(base, nullptr) + ' ';
        for (const TRichRun& run : p.Runs) {
            if (run.Text.empty()) continue;
            if (run.Format == base) {
                WriteText(body, run.Text, false);
            } else {
                body += '{' + words(run.Format, &base) + ' ';
                WriteText(body, run.Text, false);
                body += '}';
            }
        }
        // The last paragraph gets no \par because the reader ends it by itself; with one, each
        // save and load would add an empty paragraph. The CR LF after \par is only layout and is
        // ignored on reading.
        if (i + 1 < document.Paragraphs.size())
            body += p.MarkFormat == base ? "\\par\r\n" : '{' + words(p.MarkFormat, &base) + "\\par}\r\n";
    }

    std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(fonts[i].second) + ' ';
        WriteText(out, fonts[i].first, true);
        out += ";}";
    }
    out += "}{\\colortbl ;";
    for (TColor c : colors) {
        const auto rgb = static_cast<uint32_t>(c);
        // Takes the colour apart from the low byte up, the reverse of what the reader's Text does:
        // 0x00FF00 becomes \red0\green255\blue0.
        out += "\\red" + std::to_string(rgb & 0xFF) + "\\green" + std::to_string((rgb >> 8) & 0xFF) +
               "\\blue" + std::to_string((rgb >> 16) & 0xFF) + ';';
    }
    out += "}\r\n" + body + "}\r\n";
    return out;
}

} // namespace vcl
