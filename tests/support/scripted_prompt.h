#pragma once

#include "platform/prompt.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace quintor::test {

// A prompt for tests: records every message and question, answers from a script, and
// installs itself for its lifetime.
class ScriptedPrompt : public Prompt
{
public:
    ScriptedPrompt() { setPrompt(this); }
    ~ScriptedPrompt() override { setPrompt(nullptr); }

    void message(const QString &text) override { messageOfKind(text, Information); }
    void messageOfKind(const QString &text, Severity severity) override
    {
        messages << text;
        severities << severity;
    }
    Answer question(const QString &text, Buttons buttons) override
    {
        questions << text;
        if (!answers.isEmpty())
            return answers.takeFirst();
        return buttons == OkOnly || buttons == OkCancel ? Ok : No;
    }

    Answer questionWithOptOut(const QString &text, Buttons buttons, bool &optOut) override
    {
        optOut = optOutAnswer;
        return question(text, buttons);
    }

    // Recorded with the questions; the action only when the next answer is Yes or Ok.
    bool confirm(const QString &text, const QString &acceptText) override
    {
        confirmButtons << acceptText;
        const Answer a = question(text, YesNo);
        return a == Yes || a == Ok;
    }

    bool notify(const QString &title, const QString &text) override
    {
        notices << title + QStringLiteral(": ") + text;
        return true;
    }

    QStringList messages;
    QList<Severity> severities; // the kind of each message, in step with messages
    QStringList questions;
    QStringList notices;   // "title: text" of each notification shown
    QStringList confirmButtons; // the action button of each confirm() asked
    QList<Answer> answers; // taken in order; when empty: Ok or No
    bool optOutAnswer = false; // the "don't ask again" box of questions that have one
};

// A scripted prompt that also records its progress displays (titles and every position
// set) and reports a cancel once a position reaches cancelAt.
class ProgressPrompt : public ScriptedPrompt
{
public:
    std::unique_ptr<Progress> beginProgress(const QString &title) override
    {
        titles << title;
        return std::make_unique<Display>(*this);
    }

    QStringList titles;
    QList<int> positions;
    int cancelAt = -1;

private:
    class Display : public Progress
    {
    public:
        explicit Display(ProgressPrompt &owner) : m_owner(owner) {}
        void setRange(int, int) override {}
        void setPosition(int position) override
        {
            m_position = position;
            m_owner.positions << position;
        }
        bool cancelled() const override { return m_owner.cancelAt >= 0 && m_position >= m_owner.cancelAt; }

    private:
        ProgressPrompt &m_owner;
        int m_position = 0;
    };
};

} // namespace quintor::test
