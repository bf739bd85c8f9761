// The alert mail commands of quintor-cli: the test mail, the SMTP password, and the profile's
// entries.

#include "app/cli/cli.h"
#include "lookup/smtp.h"
#include "platform/secrets.h"
#include "platform/settings_tree.h"

#include <QFile>

#include <cstdio>
#include <limits>

namespace quintor::cli {

int runMailTest(Args args)
{
    // mail-test takes no options and no arguments; anything extra is a usage error before the
    // settings are even read.
    if (!args.unknownOption().isEmpty() || !args.positional().isEmpty())
        return fail(BadInput, QStringLiteral("usage: mail-test"));
    const AlertMailSettings settings = AlertMailSettings::Read();
    SmtpRequest request;
    QString problem;
    // TestMailRequest either fills request from the stored settings or puts into problem why it
    // cannot; that text becomes the whole error line.
    if (!TestMailRequest(settings, request, problem))
        return fail(BadInput, problem);
    // A login without a kept password is caught here, before any connection is made, and reported
    // as QueryFailed rather than BadInput.
    if (!settings.login.isEmpty() && settings.password.isEmpty())
        return fail(QueryFailed, QStringLiteral("\"SMTP Login\" is set but no password is kept (mail-password set)"));
    const SmtpResult result = SmtpSend(request);
    // The server's last reply is printed before the sent check, so it is also shown when sending
    // fails and helps explain why.
    if (!result.lastReply.isEmpty())
        printOut(QStringLiteral("server: %1\n").arg(result.lastReply));
    if (!result.sent)
        return fail(QueryFailed, QStringLiteral("the test mail was not sent: %1").arg(result.error));
    printOut(MailText::TestSent + QLatin1Char('\n'));
    return Success;
}

int runMailPassword(Args args)
{
    // The flag is taken out first, so that unknownOption() below sees only what is left.
    const bool inProfile = args.takeFlag(QStringLiteral("--store-in-profile"));
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    const QStringList &p = args.positional();
    const QString sub = p.value(0);
    // status prints only the name of the store the password was found in; the value Get fills in
    // stays in a local and is never printed.
    if (sub == QStringLiteral("status") && p.size() == 1) {
        QString value;
        const Secrets::Store where = Secrets::Get(Secrets::SmtpPassword, value);
        printOut(Secrets::StoreName(where) + QLatin1Char('\n'));
        return Success;
    }
    // clear takes no further argument and reports Success without looking at what Set returns.
    if (sub == QStringLiteral("clear") && p.size() == 1) {
        Secrets::Set(Secrets::SmtpPassword, QString(), false);
        return Success;
    }
    // Only a bare "set" gets past here; a password given as a second argument is refused as a
    // usage error, not stored.
    if (sub != QStringLiteral("set") || p.size() != 1)
        return fail(BadInput, QStringLiteral("usage: mail-password set [--store-in-profile] (the password on standard "
                                             "input) | status | clear"));
    // Read from standard input, never from the command line, which other users can see.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return fail(BadInput, QStringLiteral("cannot read standard input"));
    // Only the first line is taken, at most 4096 bytes of it, as UTF-8.
    QString password = QString::fromUtf8(in.readLine(4096));
    // Every trailing CR and LF is cut, so "pw\r\n" from a Windows-style pipe becomes "pw";
    // trailing spaces are kept as part of the password.
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    // An empty line is refused rather than taken as a request to remove the password.
    if (password.isEmpty())
        return fail(BadInput,
                    QStringLiteral("no password on standard input (use \"mail-password clear\" to remove it)"));
    // This process ends at once: a password kept for the session only would be gone, so without
    // a keyring (and without --store-in-profile) nothing is stored and nothing is removed.
    const Secrets::StoreResult r = Secrets::Set(Secrets::SmtpPassword, password,
                                                inProfile ? Secrets::Fallback::Profile : Secrets::Fallback::Nowhere);
    // Only Keyring and Profile count as stored; Profile also passes Set's note on to stderr as a
    // warning.
    switch (r.where) {
    case Secrets::Store::Keyring:
        printOut(QStringLiteral("the password is kept in the desktop keyring\n"));
        return Success;
    case Secrets::Store::Profile:
        printErr(QStringLiteral("quintor-cli: ") + r.note);
        printOut(QStringLiteral("the password is stored in the profile\n"));
        return Success;
    // Session and None fall through to the failure below.
    case Secrets::Store::Session:
    case Secrets::Store::None:
        break;
    }
    // Only the text before the note's first '.' is kept, then the advice is added; a note "A. B."
    // gives "A. Nothing was changed; …".
    return fail(QueryFailed,
                r.note.section(QLatin1Char('.'), 0, 0) +
                    QStringLiteral(". Nothing was changed; run a keyring, or add --store-in-profile to keep "
                                   "the password in the profile in the clear."));
}

// Secrets are never read or written through the generic settings commands.
static bool isSecretSetting(const QString &key)
{
    // The key is trimmed and compared case-insensitively, so padded or differently cased spellings
    // of the password key are refused too.
    return key.trimmed().compare(Secrets::SmtpPassword, Qt::CaseInsensitive) == 0;
}

// runSettings reads or writes one profile value, given as "get SECTION KEY" or "set SECTION KEY
// VALUE".
int runSettings(Args args)
{
    const QStringList &p = args.positional();
    if (!args.unknownOption().isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1").arg(args.unknownOption()));
    const QString sub = p.value(0);
    // The secret key is refused for get and set before the profile is touched; only the key,
    // p.at(2), is checked, so it is refused in every section.
    if ((sub == QStringLiteral("get") && p.size() == 3) || (sub == QStringLiteral("set") && p.size() == 4)) {
        if (isSecretSetting(p.at(2)))
            return fail(BadInput, QStringLiteral("the SMTP password is not shown or set here: use \"mail-password "
                                                 "set\", \"mail-password status\" or \"mail-password clear\""));
    }
    if (sub == QStringLiteral("get") && p.size() == 3) {
        // hasValue tells a missing key apart from one whose value is empty.
        if (!profile().hasValue(p.at(1), p.at(2)))
            return fail(QueryFailed, QStringLiteral("no value \"%1\" in section \"%2\"").arg(p.at(2), p.at(1)));
        // Switches and counts are kept as numbers, texts as texts.
        const QString text = profile().readString(p.at(1), p.at(2), QString());
        // kNone, the smallest int, is the default readNumber returns when no number can be read.
        constexpr int kNone = std::numeric_limits<int>::min();
        const int number = profile().readNumber(p.at(1), p.at(2), kNone);
        // The text wins when it is not empty; the number is printed only when the text read is
        // empty and a number was read, otherwise the possibly empty text is printed.
        printOut((text.isEmpty() && number != kNone ? QString::number(number) : text) + QLatin1Char('\n'));
        return Success;
    }
    if (sub == QStringLiteral("set") && p.size() == 4) {
        // A number stays a number: the profile keeps switches and counts as integers.
        bool isNumber = false;
        // "42" or "-3" is written as a number; "3.5", "42a" or a value beyond the int range fails
        // toInt and is written as text.
        const int number = p.at(3).toInt(&isNumber);
        const bool written = isNumber ? profile().writeNumber(p.at(1), p.at(2), number)
                                      : profile().writeString(p.at(1), p.at(2), p.at(3));
        // A failed write gives FileFailed with the profile's own last write error.
        if (!written)
            return fail(FileFailed,
                        QStringLiteral("the profile could not be written: %1").arg(profile().lastWriteError()));
        return Success;
    }
    return fail(BadInput, QStringLiteral("usage: settings get SECTION KEY | settings set SECTION KEY VALUE"));
}

} // namespace quintor::cli
