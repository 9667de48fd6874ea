// The record that describes one property of an IProp object to the property grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rebarscope {

struct TPropInfo {
    uint16_t Id = 0;     // number of the property (its index)
    std::string Caption; // name in the grid's name column
    uint8_t Extra = 0;   // not read by the viewer
    uint8_t Kind =
        0; // editor: 0 text, 1 pick list, 2 drop-down, 4/8 button read-only, 5 button, 6 date, 7 colour
    bool ReadOnly = false; // the value may not be edited; the name is drawn grey
    uint8_t Level = 0;     // tree level of the row (0 top)
    bool Shown = true;     // a hidden row gets height 0
    std::string PickList;  // kind 1: one "number:text" line per choice
    int32_t NameColor = 0; // colour of the name when the row is neither current nor read-only
    std::string Value;     // the value as text
    std::string ExtraText; // not read by the viewer
    bool Expanded = false; // the row's children are shown
};
using TPropInfoArray = std::vector<TPropInfo>;

} // namespace rebarscope
