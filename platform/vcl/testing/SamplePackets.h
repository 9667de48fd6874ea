// Sample colour, material and light packets laid out as the host serves them, for tests of the tables
// and of the code that reads them.
#pragma once

#include <string>

#include "platform/vcl/DataPacket.h"

namespace vcl::samples {

// Fields UserID, EntTypeID, EDODispType, Description, EntColor; the (65, 1) row is the background.
inline TDataPacket ColourPacket() {
    TDataPacket p;
    p.AddField("UserID", TFieldType::ftInteger);
    p.AddField("EntTypeID", TFieldType::ftInteger);
    p.AddField("EDODispType", TFieldType::ftInteger);
    p.AddField("Description", TFieldType::ftString);
    p.AddField("EntColor", TFieldType::ftInteger);
    p.AddRow({0, 15, 0, std::string("柱"), 0x0000FF});
    p.AddRow({0, 15, 1, std::string("暗柱"), 0x00FF00});
    p.AddRow({0, 3, 0, std::string("墙"), 0xFF0000});
    p.AddRow({0, 65, 0, std::string("其它"), 0x123456});
    p.AddRow({0, 65, 1, std::string("背景"), static_cast<int32_t>(0xFF000005)});
    return p;
}

// Fields UserId, EntId, MaterialId, ForegroundColor, BackgroundColor, Slice, Visible: one row of one type.
inline TDataPacket MaterialPacket(int32_t entId, int32_t materialId, bool visible) {
    TDataPacket p;
    p.AddField("UserId", TFieldType::ftInteger);
    p.AddField("EntId", TFieldType::ftInteger);
    p.AddField("MaterialId", TFieldType::ftInteger);
    p.AddField("ForegroundColor", TFieldType::ftInteger);
    p.AddField("BackgroundColor", TFieldType::ftInteger);
    p.AddField("Slice", TFieldType::ftInteger);
    p.AddField("Visible", TFieldType::ftBoolean);
    p.AddRow({0, entId, materialId, 0xFFFFFF, static_cast<int32_t>(0xFF000005), 100, visible});
    return p;
}

// Fields LightId, LightName, LightDisplayName, LightPosition, LightDirection, LightType, LightColor.
inline TDataPacket LightPacket() {
    TDataPacket p;
    p.AddField("LightId", TFieldType::ftInteger);
    p.AddField("LightName", TFieldType::ftString);
    p.AddField("LightDisplayName", TFieldType::ftString);
    p.AddField("LightPosition", TFieldType::ftString);
    p.AddField("LightDirection", TFieldType::ftString);
    p.AddField("LightType", TFieldType::ftInteger);
    p.AddField("LightColor", TFieldType::ftInteger);
    p.AddRow({1, std::string("LightOrigin"), std::string("原始光源"), std::string("0,0,100"),
              std::string("0,0,-1"), 1, 0});
    p.AddRow({2, std::string(" Lamp "), std::string(" 台灯 "), std::string("1.5,-2,10"), std::string(""), 0,
              0x0000FF});
    return p;
}

} // namespace vcl::samples
