#pragma once

#include "platform/prompt.h"

#include <QList>
#include <QStringList>

namespace quintor::test {

// A prompt for tests: records every message and question, answers from a script, and
// installs itself for its lifetime.
class ScriptedPrompt : public Prompt
{
public:
    ScriptedPrompt() { setPrompt(this); }
    ~ScriptedPrompt() override { setPrompt(nullptr); }

    void message(const QString &text) override { messages << text; }
    Answer question(const QString &text, Buttons buttons) override
    {
        questions << text;
        if (!answers.isEmpty())
            return answers.takeFirst();
        return buttons == OkOnly || buttons == OkCancel ? Ok : No;
    }

    QStringList messages;
    QStringList questions;
    QList<Answer> answers; // taken in order; when empty: Ok or No
};

} // namespace quintor::test
