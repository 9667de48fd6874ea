// Reading actor files whole, and the two animation-list formats.
#include "platform/glscene/GLActorFiles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace glscene {

namespace {

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    // The cast matters because isspace is undefined for negative values, which a plain char above
    // 127 may have.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// from_chars skips no leading blanks, hence the Trim. Requiring the parse to reach the end refuses
// "12x", and a number too big for 32 bits fails through ec. After a false answer out may still
// have been written, as 12 is for "12x".
bool ParseInt(const std::string& s, int32_t& out) {
    const std::string t = Trim(s);
    if (t.empty()) return false;
    const char* end = t.data() + t.size();
    const auto r = std::from_chars(t.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The longest animation list text read.
constexpr size_t MaxListBytes = size_t{1} << 20;
// Frame numbers beyond this are taken for damage, not for a model.
constexpr int32_t MaxFrameNumber = 1 << 20;

// Empty lines are kept so that the callers' line numbers match the file. A last line without a
// newline counts, and the carriage return of a CRLF ending is dropped.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string ReadText(const std::string& fileName) {
    const std::vector<uint8_t> bytes = ReadActorFile(fileName, MaxListBytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

std::vector<uint8_t> ReadActorFile(const std::string& fileName, size_t limit) {
    // Opening at the end lets tellg give the length, and binary mode makes it the true number of
    // bytes.
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) throw EGLActorError("Actor file " + fileName + " cannot be opened");
    const std::streamoff length = in.tellg();
    // tellg answers -1 on failure, so the sign is checked before the cast. The limit comes before
    // the buffer is allocated.
    if (length < 0 || static_cast<uint64_t>(length) > limit)
        throw EGLActorError("Actor file " + fileName + " is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    in.seekg(0);
    // An empty file gives an empty vector, not an error.
    if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length))
        throw EGLActorError("Actor file " + fileName + " cannot be read");
    return bytes;
}

float TGLActorBytes::Float(size_t at) const {
    const uint32_t bits = U32(at);
    float f = 0;
    std::memcpy(&f, &bits, 4);
    // NaN and infinity stop here, before they can spread through later arithmetic.
    if (!std::isfinite(f)) Fail("a number is not finite");
    return f;
}

std::string TGLActorBytes::Name(size_t at, size_t n) const {
    Need(at, n, 1, "names");
    const auto* p = reinterpret_cast<const char*>(FData + at);
    // The search ends after n bytes, so a name that fills its field without a zero is taken whole.
    return std::string(p, std::find(p, p + n, '\0'));
}

const TGLActorAnimation& TGLActorAnimations::Items(int32_t index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("actor animations: index out of range");
    return FItems[static_cast<size_t>(index)];
}

TGLActorAnimation& TGLActorAnimations::Add(const std::string& name, int32_t startFrame, int32_t endFrame) {
    // An end before the start is raised to it, so 5, 3 is stored as 5..5. The reference returned
    // lasts until the list next grows or is replaced.
    FItems.push_back({name, startFrame, std::max(startFrame, endFrame)});
    return FItems.back();
}

const TGLActorAnimation* TGLActorAnimations::FindName(const std::string& name) const {
    const std::string key = Lower(name);
    // Of names that differ only in case, the first added wins.
    for (const TGLActorAnimation& a : FItems)
        if (Lower(a.Name) == key) return &a;
    return nullptr;
}

void TGLActorAnimations::LoadFromFile(const std::string& fileName) {
    LoadFromText(ReadText(fileName));
}

void TGLActorAnimations::LoadFromText(const std::string& text) {
    if (text.size() > MaxListBytes) throw EGLActorError("Animation list is too large");
    // Lines collect in a local list that is swapped in after the last one parses, so a throw
    // midway keeps the old animations.
    std::vector<TGLActorAnimation> items;
    int32_t number = 0;
    for (const std::string& raw : Lines(text)) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) continue;
        // Without a first comma b is also npos, so one test below covers both. In "walk, 0, 7" the
        // commas are at 4 and 7 and the start field is " 0". A fourth field stays in the end
        // field, which ParseInt then refuses.
        const size_t a = line.find(','), b = a == std::string::npos ? a : line.find(',', a + 1);
        TGLActorAnimation anim;
        if (b == std::string::npos || !ParseInt(line.substr(a + 1, b - a - 1), anim.StartFrame) ||
            !ParseInt(line.substr(b + 1), anim.EndFrame))
            throw EGLActorError("Animation list line " + std::to_string(number) + " is not name,start,end");
        anim.Name = Trim(line.substr(0, a));
        if (anim.Name.empty() || anim.StartFrame < 0 || anim.EndFrame < anim.StartFrame ||
            anim.EndFrame > MaxFrameNumber)
            throw EGLActorError("Animation list line " + std::to_string(number) +
                                " has a bad name or frames");
        items.push_back(anim);
    }
    FItems.swap(items);
}

void TGLActorAnimations::LoadFromMD3Config(const std::string& fileName, const std::string& namePrefix) {
    LoadFromMD3ConfigText(ReadText(fileName), namePrefix);
}

void TGLActorAnimations::LoadFromMD3ConfigText(const std::string& text, const std::string& namePrefix) {
    if (text.size() > MaxListBytes) throw EGLActorError("Animation configuration is too large");
    std::vector<TGLActorAnimation> items;
    int32_t number = 0;
    for (const std::string& raw : Lines(text)) {
        ++number;
        std::string line = raw, comment;
        // The comment is cut off before the words are split, so numbers inside it do not count as
        // fields.
        if (const size_t c = line.find("//"); c != std::string::npos) {
            comment = line.substr(c + 2);
            line = line.substr(0, c);
        }
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;)
            words.push_back(w);
        int32_t first = 0;
        // The first word decides: "headoffset 0 0 0" is skipped, while "-5 3 0 25" starts with a
        // number and must pass the checks below.
        if (words.empty() || !ParseInt(words[0], first)) continue; // a keyword, a comment or nothing
        // Looping and fps must be whole numbers, but their values are not kept.
        int32_t values[4] = {first, 0, 0, 0};
        if (words.size() < 4 || !ParseInt(words[1], values[1]) || !ParseInt(words[2], values[2]) ||
            !ParseInt(words[3], values[3]))
            throw EGLActorError("Animation configuration line " + std::to_string(number) +
                                " is not first, count, looping and fps");
        // A count of 0 plays one frame, so "90 0 0 20" gives 90..90. With first and count each at
        // most MaxFrameNumber, the sum below cannot overflow.
        const int32_t count = std::max(values[1], 1);
        if (first < 0 || first > MaxFrameNumber || values[1] < 0 || values[1] > MaxFrameNumber)
            throw EGLActorError("Animation configuration line " + std::to_string(number) + " has bad frames");
        std::istringstream names(comment);
        std::string word;
        names >> word;
        // The number counts animations kept so far, not lines of the file.
        const std::string name = namePrefix + (word.empty() ? std::to_string(items.size() + 1) : word);
        items.push_back({name, first, first + count - 1});
    }
    FItems.swap(items);
}

} // namespace glscene
