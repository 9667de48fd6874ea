// Where the sample desktop's message boxes go for an answer. The window system's responder sits behind
// this interface; CScriptedResponder answers from a queue for tests and scripted sessions.
#pragma once

#include <deque>
#include <vector>

#include "platform/zorvik/AString.h"

class IMessageBoxResponder {
public:
    virtual ~IMessageBoxResponder() = default;
    // Answers the id of the pressed button for a box with this text, caption and style.
    virtual int Answer(const AString& text, const AString& caption, unsigned style) = 0;
};

// Answers queued ids in order and logs every box. A box with no answer queued is unexpected: it is
// logged as such and answered with Cancel (or No for a Yes/No box), so nothing waits for a person.
class CScriptedResponder : public IMessageBoxResponder {
public:
    struct Box {
        AString text;
        AString caption;
        unsigned style;
        int answer;
        bool expected;
    };
    void Queue(int answer) { m_answers.push_back(answer); }
    int Answer(const AString& text, const AString& caption, unsigned style) override;
    const std::vector<Box>& Boxes() const { return m_boxes; }
    std::size_t UnexpectedCount() const;

private:
    std::deque<int> m_answers;
    std::vector<Box> m_boxes;
};
