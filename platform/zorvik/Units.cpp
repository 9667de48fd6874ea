/*
 * Converts lengths between metres and the display unit, using one unit system held in static
 * members for the whole process. InitializeUnits sets that system and the conversions and the unit
 * name follow it; before that call they work in metric.
 */
#include "platform/zorvik/Units.h"

bool Units::s_initialized = false;
IVantrelApplication* Units::s_application = nullptr;
IVantrelApplication::UnitSystem Units::s_system = IVantrelApplication::kMetric;

namespace {
// Metres per display unit.
double Scale(IVantrelApplication::UnitSystem system) {
    return system == IVantrelApplication::kImperial ? 0.0254 : 0.001;
}
} // namespace

void Units::InitializeUnits(IVantrelApplication* application) {
    // Only the pointer is kept, not ownership. The unit system is read once here, so a later
    // change in the application shows only after another call.
    s_application = application;
    const IVantrelApplication::UnitSystem system =
        application ? application->GetUnitSystem() : IVantrelApplication::kMetric;
    // An unknown system from the host falls back to metric rather than to a scale of nothing.
    s_system = system == IVantrelApplication::kImperial ? IVantrelApplication::kImperial
                                                        : IVantrelApplication::kMetric;
    s_initialized = true;
}

AString Units::GetLengthUnitName() {
    return AString(s_system == IVantrelApplication::kImperial ? L"in" : L"mm");
}

double Units::ToDisplayLength(double metres) {
    // With imperial units 0.0508 metres give 0.0508 / 0.0254 = 2 inches; FromDisplayLength
    // multiplies by the same scale to go back.
    return metres / Scale(s_system);
}

double Units::FromDisplayLength(double value) {
    return value * Scale(s_system);
}

void Units::ResetUnits() {
    s_initialized = false;
    s_application = nullptr;
    s_system = IVantrelApplication::kMetric;
}
