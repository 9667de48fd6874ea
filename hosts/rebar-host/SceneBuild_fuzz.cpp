// Fuzz target for the whole scene build: the input is a list of edits to a valid storey of the sample
// building (numbers replaced or scaled, lists shortened or grown, edges turned into arcs of other kinds,
// property texts replaced). Whatever the edits, the model is either refused by the reader with
// EModelFileError, or it builds, every vertex the built scene draws (the tessellator's included) is finite,
// and the host gets every reference back.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hosts/rebar-host/picture/BuildingPicture.h"
#include "hosts/rebar-host/picture/BuildingScene.h"

using nlohmann::json;
using namespace rebarhost;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const json& Base() {
    static const json base = [] {
        std::ifstream in(FUZZ_BASE_MODEL);
        Check(bool(in));
        return json::parse(in);
    }();
    return base;
}

struct TLeaves {
    std::vector<json*> Numbers, Arrays, Vertices, Texts;
};

void Collect(json& v, TLeaves& Leaves, bool InTexts) {
    if (v.is_number()) Leaves.Numbers.push_back(&v);
    if (v.is_string() && InTexts) Leaves.Texts.push_back(&v);
    if (v.is_array()) {
        Leaves.Arrays.push_back(&v);
        if ((v.size() == 2 || v.size() == 4) && v[0].is_number() && v[1].is_number())
            Leaves.Vertices.push_back(&v);
        for (json& e : v)
            Collect(e, Leaves, false);
    }
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it)
            Collect(it.value(), Leaves, it.key() == "texts");
}

const double Values[] = {0,    -0.0,  1,   -1,  0.001, 1e-9, 499.9995, 3.14159,
                         6000, -6000, 1e4, 1e6, 1e7,   -1e7, 2e7};
const double Factors[] = {-1, 0.5, 2, 1000, 1e-3, 0};
const char* const TextValues[] = {"0", "-1500", "1e300",    "1e400",  "abc",
                                  "",  "3600",  "99999999", "0.0001", "-0"};

template <class T, size_t N> const T& Pick(const T (&Table)[N], uint8_t Byte) {
    return Table[Byte % N];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    json model = Base();
    for (size_t at = 0; at + 4 <= size && at < 4 * 16; at += 4) {
        const uint8_t op = data[at], value = data[at + 3];
        const size_t which = size_t(data[at + 1]) << 8 | data[at + 2];
        TLeaves leaves;
        Collect(model, leaves, false);
        switch (op % 5) {
        case 0:
            if (!leaves.Numbers.empty()) *leaves.Numbers[which % leaves.Numbers.size()] = Pick(Values, value);
            break;
        case 1:
            if (!leaves.Numbers.empty()) {
                json& n = *leaves.Numbers[which % leaves.Numbers.size()];
                n = n.get<double>() * Pick(Factors, value);
            }
            break;
        case 2:
            if (!leaves.Arrays.empty()) {
                json& a = *leaves.Arrays[which % leaves.Arrays.size()];
                if (a.empty()) break;
                if (value & 1)
                    a.erase(a.begin() + static_cast<long>(value / 2 % a.size()));
                else
                    a.push_back(a[value / 2 % a.size()]);
            }
            break;
        case 3:
            if (!leaves.Vertices.empty()) {
                json& v = *leaves.Vertices[which % leaves.Vertices.size()];
                v = json::array({v[0], v[1], Pick(Values, value >> 3), value % 6});
            }
            break;
        default:
            if (!leaves.Texts.empty()) *leaves.Texts[which % leaves.Texts.size()] = Pick(TextValues, value);
            break;
        }
    }
    TBuildingModel m;
    try {
        m = ParseBuildingModel(model.dump(), "fuzz.json");
    } catch (const EModelFileError&) {
        return 0;
    }
    TBuildingScene scene(std::make_unique<TRebarHost>(std::move(m)));
    scene.Build();
    const TWorldBox box = WorldBoxOf(*scene.Container().Scene->Objects());
    if (!box.Empty)
        for (double v : {box.Min.X, box.Min.Y, box.Min.Z, box.Max.X, box.Max.Y, box.Max.Z})
            Check(std::isfinite(v));
    Check(scene.Close().empty());
    return 0;
}
