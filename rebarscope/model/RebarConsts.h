// The rebar vocabulary that the host's declarations bring along: structure, element and column kinds,
// seismic grades, bar and steel kinds, splices, hooks, stirrups and concrete grades. The viewer reads none.
#pragma once

#include <array>

namespace rebarscope {

// Holds display names in fixed-size tables, where an entry is reached by its position, counted
// from 0. The order is therefore part of the meaning: inserting or sorting entries shifts the ones
// behind them. Similar tables do not share positions, so an index from one must not be used in
// another. Being inline constexpr, each table has one definition however many units include the
// header.
inline constexpr std::array<const char*, 4> SlabBarLayerNames = {"底筋", "中间层筋", "面筋", "温度筋"};
inline constexpr std::array<const char*, 5> SeismicGradeNames = {"非抗震", "一级抗震", "二级抗震", "三级抗震",
                                                                 "四级抗震"};
inline constexpr std::array<const char*, 4> InputMethodNames = {"直接输入", "图集参数法", "梁平法", "模型"};
inline constexpr std::array<const char*, 3> CastingKindNames = {"现浇", "预制绑扎", "预制点焊"};
// The last entry is open-ended: C40 and everything above it share position 5.
inline constexpr std::array<const char*, 6> ConcreteGradeNames = {"C15", "C20", "C25", "C30", "C35", ">=C40"};
inline constexpr std::array<const char*, 10> SpliceKindNames = {
    "绑扎",       "单面焊", "双面焊",   "电渣压力焊",     "锥螺纹连接",
    "直螺纹连接", "对焊",   "套管挤压", "锥螺纹(可调型)", "气压焊"};
inline constexpr std::array<const char*, 5> HookKindNames = {"箍筋180度", "直筋180度", "箍筋90度",
                                                             "箍筋135度", "抗扭曲箍筋"};
inline constexpr std::array<const char*, 3> BarKindNames = {"普通钢筋", "冷轧带肋钢筋", "冷轧扭钢筋"};
// Position 0 is the unknown grade, so 一级钢 sits at 1. The two cold-rolled kinds are at 5 and 6 here
// but at 1 and 2 in BarKindNames.
inline constexpr std::array<const char*, 7> SteelGradeNames = {
    "未知", "一级钢", "二级钢", "三级钢", "新三级钢", "冷轧带肋钢筋", "冷轧扭钢筋"};
inline constexpr std::array<const char*, 3> ColumnPositionNames = {"角柱", "边柱", "中柱"};
// Position 0 stands for the default and names no stirrup kind of its own.
inline constexpr std::array<const char*, 4> StirrupKindNames = {"(默认值)", "普通箍筋", "抗震箍筋",
                                                                "焊接封闭箍筋"};
inline constexpr std::array<const char*, 9> ElementKindNames = {"基础", "框架梁", "非框架梁", "柱",    "板",
                                                                "墙",   "其它",   "圈梁",     "构造柱"};
// Unlike ElementKindNames, walls are split into horizontal bars (5) and vertical bars (6), which
// moves 其它 from 6 to 7.
inline constexpr std::array<const char*, 8> BarElementKindNames = {"基础", "框架梁",   "非框架梁", "柱",
                                                                   "板",   "墙水平筋", "墙垂直筋", "其它"};
inline constexpr std::array<const char*, 2> BarLengthModeNames = {"按外皮计算钢筋长度", "按中轴线计算钢筋"};
inline constexpr std::array<const char*, 7> BeamKindNames = {"楼层框架梁", "非框架梁",   "框支梁", "基础主梁",
                                                             "基础次梁",   "屋面框架梁", "井字梁"};
inline constexpr std::array<const char*, 5> SeismicGradeNames2 = {"非抗震", "一级抗震", "二级抗震",
                                                                  "三级抗震", "四级抗震"};
// The texts start at 6, so the position is the intensity less 6: "8" is at position 2.
inline constexpr std::array<const char*, 4> SeismicIntensityNames = {"6", "7", "8", "9"};
inline constexpr std::array<const char*, 4> SlabBarLayerNames2 = {"底筋", "中间层筋", "面筋", "温度筋"};
inline constexpr std::array<const char*, 5> ColumnKindNames = {"框架柱", "框支柱", "构造柱", "墙上柱",
                                                               "梁上柱"};
// Shares names with ColumnKindNames at other positions: 框支柱 is 3 here and 1 there, 构造柱 4 here and
// 2 there.
inline constexpr std::array<const char*, 5> WallColumnKindNames = {"框架柱", "暗柱", "端柱", "框支柱",
                                                                   "构造柱"};
inline constexpr std::array<const char*, 5> StructureKindNames = {"框架结构", "框架剪力墙", "剪力墙结构",
                                                                  "单层厂房", "其它"};

} // namespace rebarscope
