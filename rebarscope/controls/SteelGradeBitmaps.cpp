// The six steel-grade symbols, 13 x 13 pixels each, drawn for this library: the diameter sign (a circle
// crossed by its stem) and below it the mark of the grade. '#' is ink, '.' the white background that is
// left out when the symbol is drawn.
#include <array>
#include <string>
#include <vector>

#include "platform/win32/Resource.h"
#include "rebarscope/controls/DrawSymbol.h"

namespace rebarscope {

namespace {

constexpr int SymbolSide = 13;
constexpr uint32_t Ink = 0x000000;
constexpr uint32_t Paper = 0xFFFFFF;

// The diameter sign shared by all grades: rows 0 to 9.
constexpr std::array<const char*, 10> DiameterSign = {
    "......#......", //
    "....#####....", //
    "...#..#..#...", //
    "..#...#...#..", //
    "..#...#...#..", //
    "..#...#...#..", //
    "..#...#...#..", //
    "...#..#..#...", //
    "....#####....", //
    "......#......", //
};

struct GradeMark {
    const char* Name;
    std::array<const char*, 3> Rows; // rows 10 to 12
};

constexpr std::array<GradeMark, 6> GradeMarks = {{
    {"SDIAA", {".............", ".............", "............."}},
    {"SDIAB", {".............", "...#######...", "............."}},
    {"SDIAC", {"...#######...", ".............", "...#######..."}},
    {"SDIAD", {"..##.....##..", "...#######...", "..##.....##.."}},
    {"SDIAL", {"#............", "#............", "#######......"}},
    {"SDIAN", {"#....#.......", "#.#..#.......", "#...##......."}},
}};

} // namespace

void RegisterSteelGradeBitmaps() {
    for (const GradeMark& mark : GradeMarks) {
        std::vector<uint32_t> pixels;
        pixels.reserve(SymbolSide * SymbolSide);
        auto addRow = [&](const char* row) {
            for (int x = 0; x < SymbolSide; ++x)
                pixels.push_back(row[x] == '#' ? Ink : Paper);
        };
        for (const char* row : DiameterSign)
            addRow(row);
        for (const char* row : mark.Rows)
            addRow(row);
        win32::RegisterBitmapResource(mark.Name, SymbolSide, SymbolSide, pixels);
    }
}

} // namespace rebarscope
