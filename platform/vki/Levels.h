// Contour levels of a scalar field: a count of values between a minimum and a maximum, given one by one
// or generated, as the colour keys label them.
#pragma once

#include <cstdint>
#include <vector>

// Level types.
constexpr int32_t VIS_LEVELS_LINEAR = 1;
constexpr int32_t VIS_LEVELS_LOG = 2;

struct vis_Levels {
    // Sets the type and the number of values (all 0); a bad type or a negative count raises an error.
    void Define(int32_t type, int32_t count);
    // type and count as defined.
    void Inq(int32_t* type, int32_t* count) const;
    int32_t Count() const { return int32_t(FValues.size()); }
    // Values are numbered from 1 to Count(); other indices raise an error (GetValue then answers 0).
    void SetValue(int32_t index, float value);
    float GetValue(int32_t index) const;
    void SetMinMax(float minimum, float maximum);
    void GetMinMax(float* minimum, float* maximum) const;
    // Option 1: Count() values evenly spaced strictly between minimum and maximum; option 2: the same
    // spacing in the logarithm (minimum and maximum must be positive).
    void Generate(int32_t option);

private:
    int32_t FType = VIS_LEVELS_LINEAR;
    std::vector<float> FValues;
    float FMin = 0, FMax = 1;
};

vis_Levels* vis_LevelsBegin();
void vis_LevelsEnd(vis_Levels* levels);
