// The exceptions the window system throws. They derive from std::runtime_error so that the window system
// needs no class library; the class libraries above may catch and wrap them in their own types.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace win32 {

// Base of every exception of the window system.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A COM call failed; Code is its HRESULT.
class ComError : public Error {
public:
    ComError(int32_t code, const std::string& message) : Error(message), Code(code) {}
    int32_t Code;
};

// An object asked for an interface it does not offer.
class InterfaceCastError : public ComError {
public:
    using ComError::ComError;
};

// A member was called through an interface holder that holds nothing.
class NullInterfaceError : public Error {
public:
    using Error::Error;
};

// Something waited for a person (a message box, a dialog, a menu, a modal loop) and no answer was queued
// for it, or the queued answer does not fit it. The text names what was asked.
class UnansweredWaitError : public Error {
public:
    using Error::Error;
};

// A modal loop ran past its time limit, or waited with nothing left that could end it.
class WatchdogError : public Error {
public:
    using Error::Error;
};

} // namespace win32
