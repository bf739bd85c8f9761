#pragma once

#include "platform/prompt.h"

namespace quintor {

// The core's messages and questions, answered with message boxes over the active window.
class MessageBoxPrompt : public Prompt
{
public:
    void message(const QString &text) override;
    Answer question(const QString &text, Buttons buttons) override;
};

} // namespace quintor
