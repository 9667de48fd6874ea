// The scripted message-box responder.
#include "hosts/field-desktop/MessageBoxResponder.h"

int CScriptedResponder::Answer(const AString& text, const AString& caption, unsigned style) {
    bool expected = !m_answers.empty();
    int answer;
    if (expected) {
        answer = m_answers.front();
        m_answers.pop_front();
    } else {
        // The low four bits of the style hold the button set, 4 being MB_YESNO: 0x24 answers 7
        // (IDNO), 0x1 answers 2 (IDCANCEL).
        answer = (style & 0xF) == 4 ? 7 : 2; // No for Yes/No boxes, Cancel otherwise
    }
    m_boxes.push_back({text, caption, style, answer, expected});
    return answer;
}

std::size_t CScriptedResponder::UnexpectedCount() const {
    std::size_t n = 0;
    for (const Box& b : m_boxes)
        n += !b.expected;
    return n;
}
