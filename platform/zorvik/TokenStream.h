// Token streams: the text form in which named values are read item by item. A stream is a sequence of
// tokens (names, "=", values written as text); a reader may look at the next token, take it and give
// tokens back, and the stream records the first failure and any exception a reader ran into.
//
// A value's text: a short as digits with the suffix "s" ("12s", "-3s"), an unsigned long as digits with
// "ul" ("4294967295ul"), a bool as "true" or "false".
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/zorvik/AString.h"
#include "platform/zorvik/Block.h"
#include "platform/zorvik/Streamio.h"

namespace io {

class CToken_istream {
public:
    CToken_istream() = default;
    explicit CToken_istream(const std::vector<CToken>& tokens) : m_tokens(tokens.begin(), tokens.end()) {}

    bool AtEnd() const { return m_tokens.empty(); }
    // Whether the next token has this text.
    bool NextIs(const AString& text) const { return !m_tokens.empty() && m_tokens.front().Text() == text; }
    // Throws CFormatError at the end of the stream.
    CToken ReadToken();
    // The next token read as a value; throws CFormatError (the token stays consumed) when it is none.
    CBlock_value ReadValue();
    void PutBack(const CToken& token) { m_tokens.push_front(token); }
    std::size_t Remaining() const { return m_tokens.size(); }

    void SetFail() { m_failed = true; }
    bool Failed() const { return m_failed; }
    void NoteException(const std::exception& e) { m_exceptions.push_back(e.what()); }
    const std::vector<std::string>& Exceptions() const { return m_exceptions; }

private:
    std::deque<CToken> m_tokens;
    bool m_failed = false;
    std::vector<std::string> m_exceptions;
};

// A token stream being written.
class CToken_ostream {
public:
    CToken_ostream& operator<<(const CToken& token) {
        m_tokens.push_back(token);
        return *this;
    }
    const std::vector<CToken>& Tokens() const { return m_tokens; }

private:
    std::vector<CToken> m_tokens;
};

// The text of a value; empty for an empty value.
AString ValueText(const CBlock_value& value);
// False for a text that is no value of the forms above (out of range included).
bool ParseValueText(const AString& text, CBlock_value& value);

// What a manipulator does to the streams it is applied to.
class CStreamio_manip {
public:
    virtual ~CStreamio_manip() = default;
    virtual void ApplyTo(CToken_istream& in) = 0;
    virtual void ApplyTo(CToken_ostream& out) const = 0;
};

// The stream form of the named-value manipulator: `name = value`.
template <class T> class CNamed_value_stream_manip : public CStreamio_manip {
public:
    explicit CNamed_value_stream_manip(CNamed_value_manip<T> manip) : m_manip(std::move(manip)) {}

    // Takes `name = value` when it comes next: converted into the destination, or (without one) compared
    // with the held value. Whatever does not succeed gives its tokens back and marks the stream failed.
    void ApplyTo(CToken_istream& in) override {
        const CBlock_named_value& held = m_manip.NamedValue();
        if (!in.NextIs(held.GetName())) {
            in.SetFail();
            return;
        }
        const CToken name = in.ReadToken();
        if (!in.NextIs(AString(L"="))) {
            in.PutBack(name);
            in.SetFail();
            return;
        }
        const CToken equals = in.ReadToken();
        try {
            if (in.AtEnd()) throw CFormatError("a value must follow \"=\"", 0);
            const CToken valueToken = in.ReadToken();
            CBlock_value value;
            bool ok = ParseValueText(valueToken.Text(), value);
            if (ok)
                ok = m_manip.Destination() ? value.Query(*m_manip.Destination()) : value == held.GetValue();
            if (ok) return;
            in.PutBack(valueToken);
            in.PutBack(equals);
            in.PutBack(name);
        } catch (const std::exception& e) {
            in.NoteException(e);
            in.PutBack(equals);
            in.PutBack(name);
        }
        in.SetFail();
    }
    void ApplyTo(CToken_ostream& out) const override {
        const CBlock_named_value& held = m_manip.NamedValue();
        out << CToken(held.GetName()) << CToken(AString(L"=")) << CToken(ValueText(held.GetValue()));
    }

private:
    CNamed_value_manip<T> m_manip;
};

template <class T> CToken_istream& operator>>(CToken_istream& in, CNamed_value_manip<T> manip) {
    CNamed_value_stream_manip<T>(std::move(manip)).ApplyTo(in);
    return in;
}
template <class T> CToken_ostream& operator<<(CToken_ostream& out, CNamed_value_manip<T> manip) {
    CNamed_value_stream_manip<T>(std::move(manip)).ApplyTo(out);
    return out;
}

} // namespace io
