/*
 * Reads triangle meshes with extra values per vertex from PLY data, as text or little-endian
 * bytes, and writes them. ParsePly makes one forward pass: header lines become a list of elements
 * and properties, the vertex and face elements and the counts are checked, and then a Reader takes
 * the values in exactly the order the header declared. Polygons are split into triangles on the
 * way. The caller's mesh is emptied first and filled only after everything has parsed, so a
 * failure leaves it empty, with a message saying where. WritePly builds the whole file in memory
 * before it replaces the target.
 */
#include "hosts/field-desktop/PlyMesh.h"

#include "hosts/common/SafeWrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

namespace {

// A header longer than this is not a mesh header but something else.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
// These two limits also keep the duplicate checks short, since each new name is compared with all
// the names before it.
constexpr size_t kMaxElements = 64;
constexpr size_t kMaxProperties = 256;

enum class Type { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

// Takes both spellings of each type, such as "uchar" and "uint8". The match is exact, so "Float"
// is unknown and gives nullopt.
std::optional<Type> TypeOf(const std::string& name) {
    static const std::pair<const char*, Type> kTypes[] = {
        {"char", Type::Int8},       {"int8", Type::Int8},       {"uchar", Type::UInt8},
        {"uint8", Type::UInt8},     {"short", Type::Int16},     {"int16", Type::Int16},
        {"ushort", Type::UInt16},   {"uint16", Type::UInt16},   {"int", Type::Int32},
        {"int32", Type::Int32},     {"uint", Type::UInt32},     {"uint32", Type::UInt32},
        {"float", Type::Float32},   {"float32", Type::Float32}, {"double", Type::Float64},
        {"float64", Type::Float64},
    };
    for (const auto& [text, type] : kTypes)
        if (name == text) return type;
    return std::nullopt;
}

// The bytes a value takes in a binary file; the size checks before the data is read count with it
// too.
size_t SizeOf(Type t) {
    switch (t) {
    case Type::Int8:
    case Type::UInt8:
        return 1;
    case Type::Int16:
    case Type::UInt16:
        return 2;
    case Type::Int32:
    case Type::UInt32:
    case Type::Float32:
        return 4;
    case Type::Float64:
        return 8;
    }
    return 1;
}

bool IsInteger(Type t) {
    return t != Type::Float32 && t != Type::Float64;
}

// The limits CheckValue holds a value to. All the integer limits are exact in a double. Floating
// types get infinities, so they pass here and are held only to the float limit.
void RangeOf(Type t, double& lo, double& hi) {
    switch (t) {
    case Type::Int8:
        lo = -128, hi = 127;
        return;
    case Type::UInt8:
        lo = 0, hi = 255;
        return;
    case Type::Int16:
        lo = -32768, hi = 32767;
        return;
    case Type::UInt16:
        lo = 0, hi = 65535;
        return;
    case Type::Int32:
        lo = -2147483648.0, hi = 2147483647.0;
        return;
    case Type::UInt32:
        lo = 0, hi = 4294967295.0;
        return;
    default:
        lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
        return;
    }
}

// For a list, type is that of the entries and countType that of the length in front of them. A
// single value uses only type.
struct Property {
    std::string name;
    Type type = Type::Float32;
    bool isList = false;
    Type countType = Type::UInt8;
};

struct Element {
    std::string name;
    uint64_t count = 0;
    std::vector<Property> properties;
    // Counted from 1, for messages about the element after the header has been read.
    size_t headerLine = 0;
};

// A run of blanks and tabs is one separator, so " a  b " gives "a" and "b", and a blank line gives
// no words.
std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        // At trailing blanks j equals i; without the test an empty word would be added.
        if (j > i) words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Makes file content fit for a message: at most 40 bytes, with control and non-ASCII bytes shown
// as '?'.
std::string Quote(std::string_view text) {
    std::string shown(text.substr(0, 40));
    // The casts below matter where char is signed: a byte of 0x80 or above would otherwise compare
    // as negative.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return "'" + shown + (text.size() > 40 ? "...'" : "'");
}

// Values of the data section, from text or from little-endian bytes, with the place of the last one read.
class Reader {
public:
    // offset and line say where the data starts in the whole file, so that messages count from the
    // file's start and not from the end of the header. The view must outlive the reader.
    Reader(std::string_view data, bool binary, size_t offset, size_t line)
        : m_data(data), m_binary(binary), m_base(offset), m_line(line) {}

    // The place for a message: the line of the value just read, or its byte offset in the file.
    std::string Place() const {
        return m_binary ? "offset " + std::to_string(m_base + m_start)
                        : "line " + std::to_string(m_valueLine);
    }

    // A value of the type; false with `why` set when it is missing, malformed or out of the type's range.
    bool Read(Type type, double& value, std::string& why) {
        return m_binary ? ReadBinary(type, value, why) : ReadText(type, value, why);
    }

    // Whatever is left after the last element (text files may end in blanks).
    bool AtEnd() {
        // Moves the place to the leftover, so that the caller's message points at it and not at
        // the last good value.
        m_start = m_pos;
        if (m_binary) return m_pos == m_data.size();
        SkipBlanks();
        m_start = m_pos;
        m_valueLine = m_line;
        return m_pos == m_data.size();
    }
    size_t Remaining() const { return m_data.size() - m_pos; }

private:
    // Only '\n' raises the line number. '\r' is skipped as a blank, so a CRLF ending counts once.
    void SkipBlanks() {
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos];
            if (c == '\n') {
                ++m_line;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                break;
            }
            ++m_pos;
        }
    }

    bool ReadText(Type type, double& value, std::string& why) {
        // Line breaks are blanks like any other: values may be spread over lines in any way. The
        // place is noted after the skip, so it is the value's own line.
        SkipBlanks();
        m_start = m_pos;
        m_valueLine = m_line;
        if (m_pos == m_data.size()) {
            why = "the file ends here";
            return false;
        }
        size_t end = m_pos;
        while (end < m_data.size() && m_data[end] != ' ' && m_data[end] != '\t' && m_data[end] != '\n' &&
               m_data[end] != '\r')
            ++end;
        const std::string_view word = m_data.substr(m_pos, end - m_pos);
        m_pos = end;
        const char* first = word.data();
        const char* last = word.data() + word.size();
        if (IsInteger(type)) {
            long long n = 0;
            auto [ptr, ec] = std::from_chars(first, last, n);
            // The whole word has to be used up, so "3.0" and "12x" are refused for an integer
            // type.
            if (ec != std::errc() || ptr != last) {
                why = Quote(word) + " is not an integer";
                return false;
            }
            // Doubles are exact for every 32-bit integer. Larger numbers may be rounded here, but
            // CheckValue refuses those anyway.
            value = static_cast<double>(n);
        } else {
            // from_chars also accepts "nan" and "inf"; CheckValue turns them away.
            auto [ptr, ec] = std::from_chars(first, last, value);
            if (ec != std::errc() || ptr != last) {
                why = Quote(word) + " is not a number";
                return false;
            }
        }
        return CheckValue(type, value, why);
    }

    bool ReadBinary(Type type, double& value, std::string& why) {
        m_start = m_pos;
        const size_t size = SizeOf(type);
        // m_pos never exceeds the size, so the subtraction cannot wrap, whereas adding the size to
        // the position would need a thought about overflow.
        if (m_data.size() - m_pos < size) {
            why = "the file ends here";
            return false;
        }
        // Zeroed so that the bytes a shorter type does not fill add nothing to the sum below.
        unsigned char b[8] = {};
        std::memcpy(b, m_data.data() + m_pos, size);
        m_pos += size;
        // Putting the bytes together with shifts gives the same number on any host byte order. The
        // casts below then cut it to width and set the sign: a byte 0xFF is -1 as Int8 and 255 as
        // UInt8.
        const uint64_t u = uint64_t(b[0]) | uint64_t(b[1]) << 8 | uint64_t(b[2]) << 16 |
                           uint64_t(b[3]) << 24 | uint64_t(b[4]) << 32 | uint64_t(b[5]) << 40 |
                           uint64_t(b[6]) << 48 | uint64_t(b[7]) << 56;
        switch (type) {
        case Type::Int8:
            value = static_cast<int8_t>(u);
            break;
        case Type::UInt8:
            value = static_cast<uint8_t>(u);
            break;
        case Type::Int16:
            value = static_cast<int16_t>(u);
            break;
        case Type::UInt16:
            value = static_cast<uint16_t>(u);
            break;
        case Type::Int32:
            value = static_cast<int32_t>(u);
            break;
        case Type::UInt32:
            value = static_cast<uint32_t>(u);
            break;
        case Type::Float32: {
            float f;
            const uint32_t u32 = static_cast<uint32_t>(u);
            // Copies the bit pattern; a cast would convert the integer's value instead.
            std::memcpy(&f, &u32, 4);
            value = f;
            break;
        }
        case Type::Float64:
            std::memcpy(&value, &u, 8);
            break;
        }
        return CheckValue(type, value, why);
    }

    static bool CheckValue(Type type, double value, std::string& why) {
        // Values end up in floats, so a double too large for one, such as 1e39, is refused along
        // with infinities and NaN.
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
            why = "the value is not a finite number";
            return false;
        }
        double lo, hi;
        // Matters for text, where a uchar may be written as 300. Binary integers are within their
        // range by the way they are read.
        RangeOf(type, lo, hi);
        if (value < lo || value > hi) {
            why = "the value " + std::to_string(static_cast<long long>(value)) + " does not fit its type";
            return false;
        }
        return true;
    }

    std::string_view m_data;
    bool m_binary;
    size_t m_base;
    // m_pos is the next byte to read and m_start the first byte of the value read last; both count
    // from the start of the data.
    size_t m_pos = 0, m_start = 0;
    // m_line follows m_pos, while m_valueLine stays with the value read last.
    size_t m_line, m_valueLine = 0;
};

// The constant result lets callers set the message and leave in one statement.
bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

} // namespace

int PlyMesh::FieldIndex(const std::string& name) const {
    for (size_t i = 0; i < fieldNames.size(); ++i)
        if (fieldNames[i] == name) return static_cast<int>(i);
    return -1;
}

// An index out of range or a field without values gives the range 0 to 0, so FieldIndex's -1 can
// be passed straight in.
void PlyMesh::FieldRange(int field, float& min, float& max) const {
    min = max = 0;
    if (field < 0 || static_cast<size_t>(field) >= fields.size() || fields[field].empty()) return;
    const auto [lo, hi] = std::minmax_element(fields[field].begin(), fields[field].end());
    min = *lo;
    max = *hi;
}

// Starts with min above max, so that the first vertex sets both. A mesh without vertices leaves
// them that way round.
void PlyMesh::Extent(double min[3], double max[3]) const {
    for (int k = 0; k < 3; ++k) {
        min[k] = std::numeric_limits<double>::max();
        max[k] = -std::numeric_limits<double>::max();
    }
    for (size_t i = 0; i + 2 < positions.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], double(positions[i + k]));
            max[k] = std::max(max[k], double(positions[i + k]));
        }
}

bool ParsePly(std::string_view bytes, PlyMesh& mesh, std::string& error) {
    mesh = PlyMesh();
    // Everything is collected here and moved to the caller at the very end, so no error path can
    // hand out half a mesh.
    PlyMesh result;

    // ---- The header ----
    std::vector<Element> elements;
    bool binary = false, haveFormat = false, ended = false;
    size_t pos = 0, line = 0;
    while (!ended) {
        if (pos >= bytes.size())
            return Fail(error, "line " + std::to_string(line + 1) + ": the header has no end_header");
        // Tests where a line starts: one that starts within the limit is still taken whole.
        if (pos > kMaxHeaderBytes)
            return Fail(error, "line " + std::to_string(line + 1) + ": the header is longer than " +
                                   std::to_string(kMaxHeaderBytes) + " bytes");
        size_t eol = bytes.find('\n', pos);
        // The last line may lack a line end; it then runs to the end of the bytes.
        if (eol == std::string_view::npos) eol = bytes.size();
        std::string_view text = bytes.substr(pos, eol - pos);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // Without the min, a header that ends the file without a line end would put pos one past
        // the size, and the substr that cuts off the data would throw.
        pos = std::min(bytes.size(), eol + 1);
        ++line;
        const std::string at = "line " + std::to_string(line) + ": ";
        const std::vector<std::string> w = Split(text);
        if (line == 1) {
            if (w.size() != 1 || w[0] != "ply")
                return Fail(error, at + "not a PLY file (it must start with 'ply')");
            continue;
        }
        // Blank lines are let through here, which also makes the w[0] tests below valid.
        if (w.empty() || w[0] == "comment" || w[0] == "obj_info") continue;
        if (w[0] == "format") {
            if (w.size() != 3 || w[2] != "1.0")
                return Fail(error, at + "the format line must be 'format KIND 1.0'");
            if (w[1] == "ascii") {
                binary = false;
            } else if (w[1] == "binary_little_endian") {
                binary = true;
            } else {
                return Fail(error,
                            at + "format " + Quote(w[1]) + " is not read (ascii or binary_little_endian)");
            }
            haveFormat = true;
        } else if (w[0] == "element") {
            if (w.size() != 3) return Fail(error, at + "the element line must be 'element NAME COUNT'");
            if (elements.size() == kMaxElements) return Fail(error, at + "too many elements");
            Element e;
            e.name = w[1];
            e.headerLine = line;
            // The count is unsigned, so from_chars refuses a minus sign, and it reports numbers
            // beyond 64 bits as out of range.
            auto [ptr, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), e.count);
            if (ec != std::errc() || ptr != w[2].data() + w[2].size())
                return Fail(error, at + "element " + e.name + ": count " + Quote(w[2]) + " is not a number");
            for (const Element& other : elements)
                if (other.name == e.name) return Fail(error, at + "element " + e.name + " appears twice");
            elements.push_back(std::move(e));
        } else if (w[0] == "property") {
            if (elements.empty()) return Fail(error, at + "a property before any element");
            // A property belongs to the element line last seen, so the order of header lines
            // carries meaning.
            Element& e = elements.back();
            if (e.properties.size() == kMaxProperties)
                return Fail(error, at + "element " + e.name + ": too many properties");
            Property p;
            // "property list uchar int vertex_indices" gives countType UInt8, type Int32 and the
            // name vertex_indices. A property list line with another number of words ends in the
            // error below.
            if (w.size() == 5 && w[1] == "list") {
                const auto count = TypeOf(w[2]), item = TypeOf(w[3]);
                if (!count || !IsInteger(*count))
                    return Fail(error, at + "element " + e.name + ": list count type " + Quote(w[2]) +
                                           " is not an integer type");
                if (!item)
                    return Fail(error, at + "element " + e.name + ": type " + Quote(w[3]) + " is unknown");
                p.isList = true;
                p.countType = *count;
                p.type = *item;
                p.name = w[4];
            } else if (w.size() == 3 && w[1] != "list") {
                const auto type = TypeOf(w[1]);
                if (!type)
                    return Fail(error, at + "element " + e.name + ": type " + Quote(w[1]) + " is unknown");
                p.type = *type;
                p.name = w[2];
            } else {
                return Fail(error, at + "element " + e.name +
                                       ": the property line must be 'property TYPE NAME' or 'property list "
                                       "COUNTTYPE TYPE NAME'");
            }
            // Names pick out the coordinates and the index list later on, so each must be unique
            // within its element.
            for (const Property& other : e.properties)
                if (other.name == p.name)
                    return Fail(error, at + "element " + e.name + ": property " + p.name + " appears twice");
            e.properties.push_back(std::move(p));
        } else if (w[0] == "end_header") {
            ended = true;
        } else {
            return Fail(error, at + Quote(w[0]) + " is not a header keyword");
        }
    }
    if (!haveFormat) return Fail(error, "line " + std::to_string(line) + ": the header has no format line");

    // ---- What the elements must hold ----
    const Element* vertex = nullptr;
    // Both pointers lead into the vector of elements, which must not grow from here on. The data
    // loop compares addresses with them to tell which element it is in.
    const Element* face = nullptr;
    for (const Element& e : elements) {
        if (e.name == "vertex") vertex = &e;
        if (e.name == "face") face = &e;
    }
    if (!vertex) return Fail(error, "header: there is no vertex element");
    if (!face) return Fail(error, "header: there is no face element");
    const std::string vAt = "line " + std::to_string(vertex->headerLine) + ": element vertex: ";
    const std::string fAt = "line " + std::to_string(face->headerLine) + ": element face: ";
    if (vertex->count == 0) return Fail(error, vAt + "there are no vertices");
    if (face->count == 0) return Fail(error, fAt + "there are no faces");
    // Where x, y and z stand among the vertex properties. They may come in any order and with
    // others between them.
    int xyz[3] = {-1, -1, -1};
    for (size_t i = 0; i < vertex->properties.size(); ++i) {
        const Property& p = vertex->properties[i];
        if (p.isList)
            return Fail(error,
                        vAt + "property " + p.name + " is a list (vertex properties are single values)");
        for (int k = 0; k < 3; ++k)
            if (p.name == std::string(1, char('x' + k))) xyz[k] = static_cast<int>(i);
    }
    for (int k = 0; k < 3; ++k)
        if (xyz[k] < 0) return Fail(error, vAt + "there is no property " + std::string(1, char('x' + k)));
    // Either spelling will do. If a face has both, the later one is used and the other is read
    // over.
    int indices = -1;
    for (size_t i = 0; i < face->properties.size(); ++i) {
        const Property& p = face->properties[i];
        if (p.name == "vertex_indices" || p.name == "vertex_index") {
            if (!p.isList || !IsInteger(p.type))
                return Fail(error, fAt + "property " + p.name + " must be a list of integers");
            indices = static_cast<int>(i);
        }
    }
    if (indices < 0) return Fail(error, fAt + "there is no property vertex_indices");

    // Every item needs some bytes: counts the file cannot hold are refused before anything is made.
    const std::string_view data = bytes.substr(pos);
    // A text file's last value needs no blank after it.
    const uint64_t available = data.size() + (binary ? 0 : 1);
    // The least number of bytes that the elements checked so far must take.
    uint64_t needed = 0;
    for (const Element& e : elements) {
        // A list counts only for its length, as it may be empty. In text each value takes two
        // bytes, a character and a blank: ten vertices with x, y and z need 60, which 59 bytes of
        // data can hold because the last blank may be missing.
        uint64_t perItem = 0;
        for (const Property& p : e.properties)
            perItem += binary ? SizeOf(p.isList ? p.countType : p.type) : 2;
        // Nothing to read for such an element, and the division below would be by zero.
        if (perItem == 0) continue;
        // Dividing the room that is left avoids count * perItem, which could overflow for a huge
        // count. As needed never passes available, the subtraction cannot wrap.
        if (e.count > (available - needed) / perItem)
            return Fail(error, "line " + std::to_string(e.headerLine) + ": element " + e.name + ": count " +
                                   std::to_string(e.count) + " is more than the file's " +
                                   std::to_string(data.size()) + " bytes of data can hold");
        needed += e.count * perItem;
    }

    // ---- The data ----
    const size_t vertices = static_cast<size_t>(vertex->count);
    // The count has passed the check above with at least three properties per vertex, so this
    // memory stays in proportion to the size of the data.
    result.positions.resize(vertices * 3);
    for (size_t i = 0; i < vertex->properties.size(); ++i)
        if (static_cast<int>(i) != xyz[0] && static_cast<int>(i) != xyz[1] && static_cast<int>(i) != xyz[2]) {
            // Names and columns are added in header order. The data loop relies on that: it fills
            // the columns by counting, not by name.
            result.fieldNames.push_back(vertex->properties[i].name);
            result.fields.emplace_back(vertices);
        }
    // The data begins on the line after end_header, hence line + 1.
    Reader reader(data, binary, pos, line + 1);
    std::string why;
    std::vector<double> corners;
    for (const Element& e : elements) {
        // An element without properties has nothing in the data, however large its count says it is.
        if (e.properties.empty()) continue;
        for (uint64_t item = 0; item < e.count; ++item) {
            // The column for the next vertex value that is not a coordinate; starts over with
            // every vertex.
            size_t field = 0;
            corners.clear();
            for (size_t pi = 0; pi < e.properties.size(); ++pi) {
                const Property& p = e.properties[pi];
                const auto fail = [&](const std::string& what) {
                    return Fail(error, reader.Place() + ": " + e.name + " " + std::to_string(item) +
                                           ": property " + p.name + ": " + what);
                };
                double value = 0;
                if (!p.isList) {
                    if (!reader.Read(p.type, value, why)) return fail(why);
                    // Values of other elements are read only to get past them.
                    if (&e != vertex) continue;
                    if (static_cast<int>(pi) == xyz[0] || static_cast<int>(pi) == xyz[1] ||
                        static_cast<int>(pi) == xyz[2]) {
                        const int k = static_cast<int>(pi) == xyz[0]   ? 0
                                      : static_cast<int>(pi) == xyz[1] ? 1
                                                                       : 2;
                        result.positions[item * 3 + k] = static_cast<float>(value);
                    } else {
                        // The increment must happen for each extra value, or all later ones of
                        // this vertex land in the wrong column.
                        result.fields[field++][item] = static_cast<float>(value);
                    }
                    continue;
                }
                double count = 0;
                if (!reader.Read(p.countType, count, why)) return fail(why);
                // Possible because the header accepts signed count types.
                if (count < 0) return fail("the list count is negative");
                // All other lists, of faces and of any other element, are read entry by entry and
                // dropped.
                const bool isCorners = &e == face && static_cast<int>(pi) == indices;
                if (isCorners && count < 3)
                    return fail(std::to_string(static_cast<long long>(count)) +
                                " corners (a face needs at least 3)");
                // Each entry takes at least a byte (text: a digit and a blank).
                if (count * (binary ? SizeOf(p.type) : 2) > double(reader.Remaining()) + 1)
                    return fail("the list of " + std::to_string(static_cast<long long>(count)) +
                                " entries runs past the end of the file");
                for (long long k = 0; k < static_cast<long long>(count); ++k) {
                    if (!reader.Read(p.type, value, why)) return fail(why);
                    if (!isCorners) continue;
                    // Every index that gets through is below the vertex count, so users of the
                    // triangles can look up positions without testing again.
                    if (value < 0 || value >= double(vertices))
                        return fail("index " + std::to_string(static_cast<long long>(value)) +
                                    " is out of range (" + std::to_string(vertices) + " vertices)");
                    corners.push_back(value);
                }
            }
            // Fans out from the first corner: corners 0 1 2 3 4 give (0,1,2), (0,2,3) and (0,3,4),
            // n - 2 triangles for n corners. This keeps the winding but follows the outline only
            // of convex faces. For items without corners the loop does not run.
            for (size_t k = 2; k < corners.size(); ++k)
                for (double c : {corners[0], corners[k - 1], corners[k]})
                    result.triangles.push_back(static_cast<uint32_t>(c));
        }
    }
    // More data than the header declares means that the two disagree, so the file is refused.
    if (!reader.AtEnd()) return Fail(error, reader.Place() + ": there is data after the last element");
    mesh = std::move(result);
    return true;
}

bool ReadPly(const std::string& path, PlyMesh& mesh, std::string& error) {
    mesh = PlyMesh();
    // Binary mode keeps the bytes as they are; translated line ends would damage binary data and
    // shift the offsets in messages.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, path + ": the file cannot be opened");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail(error, path + ": the file cannot be read");
    if (!ParsePly(bytes, mesh, error)) {
        // ParsePly knows only lines and offsets, so the path is put in front here.
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Each field must hold one value per vertex and have its name at the same position in fieldNames;
// neither is checked. A name with a blank in it would make a header line that ParsePly refuses.
bool WritePly(const std::string& path, const PlyMesh& mesh, bool binary) {
    std::ostringstream out;
    out << "ply\nformat " << (binary ? "binary_little_endian" : "ascii") << " 1.0\n"
        << "comment made by the sample desktop\n"
        << "element vertex " << mesh.VertexCount() << "\n"
        << "property float x\nproperty float y\nproperty float z\n";
    for (const std::string& name : mesh.fieldNames)
        out << "property float " << name << "\n";
    // The indices are declared as signed int, so one above 2147483647 would be read back as
    // negative.
    out << "element face " << mesh.TriangleCount()
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    const auto putFloat = [&](float f) {
        if (binary) {
            // Writes the bits low byte first, matching ReadBinary whatever the host's byte order.
            uint32_t u;
            std::memcpy(&u, &f, 4);
            for (int k = 0; k < 4; ++k)
                out.put(static_cast<char>((u >> (8 * k)) & 0xFF));
        } else {
            char text[32];
            // Seven significant digits keep the text short but can lose the last bits of a float.
            // The binary form is exact.
            std::snprintf(text, sizeof text, "%.7g", double(f));
            out << text;
        }
    };
    for (size_t v = 0; v < mesh.VertexCount(); ++v) {
        for (int k = 0; k < 3; ++k) {
            if (!binary && k) out << ' ';
            putFloat(mesh.positions[v * 3 + k]);
        }
        for (const auto& field : mesh.fields) {
            if (!binary) out << ' ';
            putFloat(field[v]);
        }
        if (!binary) out << '\n';
    }
    for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        if (binary) {
            // One byte for the list length, as the header declares it uchar.
            out.put(3);
            for (int k = 0; k < 3; ++k) {
                const uint32_t i = mesh.triangles[t * 3 + k];
                for (int b = 0; b < 4; ++b)
                    out.put(static_cast<char>((i >> (8 * b)) & 0xFF));
            }
        } else {
            out << 3 << ' ' << mesh.triangles[t * 3] << ' ' << mesh.triangles[t * 3 + 1] << ' '
                << mesh.triangles[t * 3 + 2] << '\n';
        }
    }
    std::string error;
    // The reason for a failure stays in the local string; the caller learns only that the write
    // did not succeed.
    return hostfiles::ReplaceFile(path, out.str(), error);
}
