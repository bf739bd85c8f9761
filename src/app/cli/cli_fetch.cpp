// quintor-cli fetch: one web request through the program's HTTP engine.

#include "app/cli/cli.h"
#include "net/http_engine.h"

#include <QJsonObject>

namespace quintor::cli {

namespace {

QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"));
    return end < 0 ? text : text.left(end);
}

} // namespace

int runFetch(Args args)
{
    // Every flag and option is taken before unknownOption is asked, so that check sees only what
    // none of them consumed.
    const bool json = args.takeFlag(QStringLiteral("--json"));
    const bool head = args.takeFlag(QStringLiteral("--head"));
    const bool noRedirect = args.takeFlag(QStringLiteral("--no-redirect"));
    const bool sizeOnly = args.takeFlag(QStringLiteral("--size"));
    const bool progress = args.takeFlag(QStringLiteral("--progress"));
    QString post, maxBytesText, error;
    if (!args.takeOption(QStringLiteral("--post"), post, error) ||
        !args.takeOption(QStringLiteral("--max-bytes"), maxBytesText, error))
        return fail(BadInput, error);
    if (const QString unknown = args.unknownOption(); !unknown.isEmpty())
        return fail(BadInput, QStringLiteral("unknown option %1 (see --help)").arg(unknown));
    if (args.positional().size() != 1)
        return fail(BadInput, QStringLiteral("fetch needs one URL"));
    // A HEAD request carries no body, so a post body together with --head is refused before any
    // request is made.
    if (head && !post.isEmpty())
        return fail(BadInput, QStringLiteral("--head and --post do not go together"));
    // Without --max-bytes the limit stays kHttpNoByteLimit. A given value must parse as an
    // unsigned number above zero, so "0", "-5" and "abc" are all refused.
    quint32 maxBytes = kHttpNoByteLimit;
    if (!maxBytesText.isEmpty()) {
        bool ok = false;
        maxBytes = maxBytesText.toUInt(&ok);
        if (!ok || maxBytes == 0)
            return fail(BadInput, QStringLiteral("--max-bytes needs a positive number, not \"%1\"").arg(maxBytesText));
    }

    const QString url = args.positional().first();
    // Redirects are followed unless --no-redirect is given. After the run job->url is reported as
    // the final URL, so it may differ from the URL asked for.
    auto job = PrepareHttpGet(url, QString(), QStringLiteral("fetch"), maxBytes, QStringLiteral("*"), !noRedirect);
    job->headOnly = head;
    job->postData = post;
    HttpJobEvents events;
    // Status and progress callbacks are set only with --progress, and they write to stderr so
    // stdout keeps only the result.
    if (progress) {
        events.status = [](const QString &text) { printErr(text); };
        events.progress = [](qint64 characters) { printErr(QStringLiteral("%1 bytes received").arg(characters)); };
    }
    RunHttpJob(*job, events);

    // The status line is the first header line; it is empty when no headers came back.
    const QString statusLine = firstLine(job->responseHeaders);
    // JSON mode prints one line with every field. lastModified is added only when the job marks it
    // valid, and the body text is left out under --size.
    if (json) {
        QJsonObject o{{QStringLiteral("url"), url},
                      {QStringLiteral("finalUrl"), job->url},
                      {QStringLiteral("ok"), job->succeeded()},
                      {QStringLiteral("error"), job->errorText},
                      {QStringLiteral("status"), job->statusCode},
                      {QStringLiteral("statusLine"), statusLine},
                      {QStringLiteral("headers"), job->responseHeaders},
                      {QStringLiteral("redirectLocation"), job->redirectLocation},
                      {QStringLiteral("redirects"), job->redirects},
                      {QStringLiteral("charset"), QString::fromLatin1(job->charset)},
                      {QStringLiteral("bytes"), static_cast<qint64>(job->bytesRead)},
                      {QStringLiteral("characters"), job->body.size()},
                      {QStringLiteral("truncated"), job->truncated}};
        if (job->lastModifiedValid)
            o.insert(QStringLiteral("lastModified"), job->lastModified.toDateTime().toUTC().toString(Qt::ISODate));
        if (!sizeOnly)
            o.insert(QStringLiteral("text"), job->body);
        printOut(toJsonLine(o));
    } else {
        QString out;
        if (!statusLine.isEmpty())
            out += QStringLiteral("Status: ") + statusLine + u'\n';
        out += QStringLiteral("URL: ") + job->url + u'\n';
        if (!job->redirectLocation.isEmpty())
            out += QStringLiteral("Redirect: ") + job->redirectLocation + u'\n';
        // Charset, size and body appear only for a successful request that was not HEAD. ", cut"
        // is added when the job reports the body truncated.
        if (job->succeeded() && !head) {
            out += QStringLiteral("Charset: ") + QString::fromLatin1(job->charset) + u'\n';
            out += QStringLiteral("Size: %1 characters, %2 bytes%3\n")
                       .arg(job->body.size())
                       .arg(job->bytesRead)
                       .arg(job->truncated ? QStringLiteral(", cut") : QString());
        }
        if (!job->responseHeaders.isEmpty()) {
            QString headers = job->responseHeaders;
            // Header line ends are turned from CRLF into LF for the terminal, and a blank line
            // separates the headers from the lines above.
            headers.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            out += u'\n' + headers;
        }
        if (job->succeeded() && !head && !sizeOnly)
            out += job->body;
        printOut(out);
    }
    // The output is printed even for a failed request; the exit code then becomes QueryFailed,
    // with the first line of the error text as the message.
    if (!job->succeeded())
        return fail(QueryFailed, firstLine(job->errorText));
    return Success;
}

} // namespace quintor::cli
