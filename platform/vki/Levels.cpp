// Level values and their generation.
#include "platform/vki/Levels.h"

#include "platform/vki/Error.h"

#include <cmath>

// Holds a numbered set of levels and fills it by hand or by formula. Define sizes the set and
// zeroes it, so it comes before SetValue or Generate, which write only into the slots that exist.
// SetMinMax supplies the range that Generate reads; later range changes leave the values as they
// are until Generate runs again. Callers own what vis_LevelsBegin returns and hand it back to
// vis_LevelsEnd.
vis_Levels* vis_LevelsBegin() {
    return new vis_Levels;
}
void vis_LevelsEnd(vis_Levels* levels) {
    delete levels;
}

void vis_Levels::Define(int32_t type, int32_t count) {
    // Both checks come before any assignment, so a rejected call keeps the earlier type and
    // values.
    if (type != VIS_LEVELS_LINEAR && type != VIS_LEVELS_LOG) {
        vut_ErrorRaise("vis_LevelsDef", VUT_EBADENUM, "level type must be 1 or 2");
        return;
    }
    if (count < 0 || count > 100000) {
        vut_ErrorRaise("vis_LevelsDef", VUT_EVALUE, "level count out of range");
        return;
    }
    FType = type;
    FValues.assign(size_t(count), 0.0f);
}

void vis_Levels::Inq(int32_t* type, int32_t* count) const {
    if (type) *type = FType;
    if (count) *count = Count();
}

void vis_Levels::SetValue(int32_t index, float value) {
    if (index < 1 || index > Count()) {
        vut_ErrorRaise("vis_LevelsSetValue", VUT_EVALUE, "level index out of range");
        return;
    }
    FValues[size_t(index - 1)] = value;
}

float vis_Levels::GetValue(int32_t index) const {
    if (index < 1 || index > Count()) {
        vut_ErrorRaise("vis_LevelsGetValue", VUT_EVALUE, "level index out of range");
        return 0;
    }
    return FValues[size_t(index - 1)];
}

void vis_Levels::SetMinMax(float minimum, float maximum) {
    FMin = minimum;
    FMax = maximum;
}

void vis_Levels::GetMinMax(float* minimum, float* maximum) const {
    if (minimum) *minimum = FMin;
    if (maximum) *maximum = FMax;
}

void vis_Levels::Generate(int32_t option) {
    // Dividing by one more than the count keeps both ends out: 3 values over 0 to 1 give 0.25, 0.5
    // and 0.75.
    const double n = double(Count()) + 1;
    if (option == 1) {
        for (int32_t j = 1; j <= Count(); ++j)
            FValues[size_t(j - 1)] = float(FMin + (double(FMax) - FMin) * j / n);
    } else if (option == 2) {
        if (FMin <= 0 || FMax <= 0) {
            vut_ErrorRaise("vis_LevelsGenerate", VUT_EVALUE, "logarithmic levels need a positive range");
            return;
        }
        // Equal steps in the logarithm are equal ratios: 2 values between 1 and 1000 come out as
        // about 10 and 100.
        const double a = std::log(double(FMin)), b = std::log(double(FMax));
        for (int32_t j = 1; j <= Count(); ++j)
            FValues[size_t(j - 1)] = float(std::exp(a + (b - a) * j / n));
    } else {
        vut_ErrorRaise("vis_LevelsGenerate", VUT_EBADENUM, "generate option must be 1 or 2");
    }
}
