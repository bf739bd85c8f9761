#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "whois/whois_settings.h"

namespace quintor {

// The reading of a server that has no not-found phrase of its own (none stored, no built-in
// row): most TLDs are run on a handful of shared registry back-ends and a few common ccTLD
// systems, and each of those words "not registered" and labels its fields the same way for
// every TLD it serves. Nothing here is written to the settings: a server read this way keeps
// an empty record until the user tunes it.

// The not-found statements, one whole line each, in lower case; "*" stands for any run of
// characters (mostly the name that was asked for). A line is compared after its comment marks
// ("%", "#", ">>>"), its closing punctuation and its letter case are set aside and its blanks
// are folded to single spaces. None of them is a sentence that a registered answer carries.
const QStringList &GenericNotFoundPhrases();

// The line of answer (trimmed) that states that the name is not registered in one of those
// forms, or "".
QString GenericNotFoundLine(QStringView answer);

// The built-in list of an extraction field followed by the labels of the shared back-ends
// that the built-in list lacks; the built-in list alone for the fields without such labels.
const QString &GenericListText(BuiltInList list);

} // namespace quintor
