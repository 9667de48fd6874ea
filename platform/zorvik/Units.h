// The core library's units of measure: the length unit that texts shown to the user are in, chosen by the
// application's unit system when the desktop starts its factories. Lengths are kept in metres.
#pragma once

#include "platform/zorvik/AString.h"

// The host application as the core library sees it.
class IVantrelApplication {
public:
    enum UnitSystem { kMetric = 0, kImperial = 1 };
    virtual UnitSystem GetUnitSystem() const = 0;

protected:
    virtual ~IVantrelApplication() = default;
};

class Units {
public:
    // Takes the application's unit system (metric without an application). Again is harmless: the
    // latest application wins.
    static void InitializeUnits(IVantrelApplication* application);
    static bool IsInitialized() { return s_initialized; }
    static IVantrelApplication* GetApplication() { return s_application; }
    static IVantrelApplication::UnitSystem GetUnitSystem() { return s_system; }
    // "mm" or "in".
    static AString GetLengthUnitName();
    static double ToDisplayLength(double metres);
    static double FromDisplayLength(double value);
    // Back to the state before any initialisation; for tests.
    static void ResetUnits();

private:
    static bool s_initialized;
    static IVantrelApplication* s_application;
    static IVantrelApplication::UnitSystem s_system;
};
