#include "platform/secrets.h"

#include "platform/log.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"

#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#ifdef QUINTOR_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace quintor::Secrets {

namespace {

const QString kService = QStringLiteral("Quintor");
// A keyring that does not answer within this time counts as absent.
std::atomic<int> g_keyringWaitMs{10000};

QMutex &sessionMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, QString> &session()
{
    static QHash<QString, QString> values;
    return values;
}

enum class JobOutcome { Done, NotFound, Failed };

// Keyring requests that ran out of time but are still under way, and for each secret written
// meanwhile the value wanted now (what a late success must leave in the keyring). Both belong
// to the thread that runs the keyring's requests.
std::atomic<int> g_pendingRequests{0};
QHash<QString, QString> &wantedValues()
{
    static QHash<QString, QString> values;
    return values;
}
void setWanted(const QString &name, const QString &value)
{
    QMutexLocker lock(&sessionMutex());
    wantedValues().insert(name, value);
}
std::optional<QString> wantedValue(const QString &name)
{
    QMutexLocker lock(&sessionMutex());
    const auto it = wantedValues().constFind(name);
    return it == wantedValues().cend() ? std::nullopt : std::optional<QString>(*it);
}
void forgetWanted(const QString &name)
{
    QMutexLocker lock(&sessionMutex());
    wantedValues().remove(name);
}

const QString kPendingReason = QStringLiteral("the keyring has not answered an earlier request yet");

void removeProfileCopy(const QString &name);

#ifdef QUINTOR_HAVE_KEYCHAIN
JobOutcome outcomeOf(const QKeychain::Job &job)
{
    if (job.error() == QKeychain::NoError)
        return JobOutcome::Done;
    if (job.error() == QKeychain::EntryNotFound)
        return JobOutcome::NotFound;
    return JobOutcome::Failed;
}

void startLateWrite(const QString &name, const QString &value);

enum class Request { Read, Write, Delete };

// What a late answer means for the secret called name (a write's value is written).
void settleLateAnswer(const QString &name, Request request, JobOutcome outcome, const QString &written)
{
    --g_pendingRequests;
    const std::optional<QString> wanted = wantedValue(name);
    if (!wanted)
        return; // nothing was set meanwhile
    const QString want = *wanted;
    const bool settled = outcome != JobOutcome::Failed &&
                         ((request == Request::Write && written == want) || (request == Request::Delete && want.isEmpty()));
    if (settled) {
        forgetWanted(name);
        if (want.isEmpty())
            return;
        // The keyring holds the newest value: no copy stays where it can be read in the clear.
        removeProfileCopy(name);
        {
            QMutexLocker lock(&sessionMutex());
            session().remove(name);
        }
        emit notifier()->keyringAnswered(name, Store::Keyring);
        return;
    }
    if (g_pendingRequests > 0)
        return; // the last request to finish settles it
    forgetWanted(name);
    // A keyring that refused keeps refusing: the copy made meanwhile stays where the user put it.
    if (outcome != JobOutcome::Failed)
        startLateWrite(name, want); // it answers again: it takes the newest value (or forgets it)
}

// Runs a keyring job on the calling thread (which must be able to run an event loop), waiting
// for its answer a bounded time. A job that does not answer in time lives on until it does:
// the keyring library calls back into it, so it must never be destroyed before that, and
// onLate is told what it finally did.
JobOutcome runJob(QKeychain::Job *job, QString *error, QString *text, std::function<void(JobOutcome)> onLate)
{
    job->setAutoDelete(false);
    // Never the library's own fall-back to a plain file: that would store the secret in the clear.
    job->setInsecureFallback(false);
    enum State { Waiting, InTime, Late };
    auto state = std::make_shared<State>(Waiting);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, state, onLate = std::move(onLate)] {
        if (*state == Waiting) {
            *state = InTime;
            return;
        }
        const JobOutcome outcome = outcomeOf(*job);
        job->deleteLater();
        // Handled once the keyring library is done with this job: a request started from here
        // would wait behind it.
        if (onLate)
            QTimer::singleShot(0, notifier(), [onLate, outcome] { onLate(outcome); });
    });
    QTimer::singleShot(g_keyringWaitMs.load(), &loop, &QEventLoop::quit);
    job->start();
    if (*state == Waiting)
        loop.exec();
    if (*state == Waiting) {
        *state = Late;
        ++g_pendingRequests;
        if (error)
            *error = QStringLiteral("the keyring did not answer within %1 s").arg(g_keyringWaitMs.load() / 1000.0);
        return JobOutcome::Failed;
    }
    const JobOutcome outcome = outcomeOf(*job);
    if (outcome == JobOutcome::Failed && error)
        *error = job->errorString();
    if (outcome == JobOutcome::Done && text) {
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job))
            *text = read->textData();
    }
    delete job; // its answer came and went: the library holds it no longer
    return outcome;
}

JobOutcome keyringRead(const QString &name, QString &value, QString *error)
{
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(name);
    return runJob(job, error, &value,
                  [name](JobOutcome outcome) { settleLateAnswer(name, Request::Read, outcome, QString()); });
}

JobOutcome keyringWrite(const QString &name, const QString &value, QString *error)
{
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(name);
    job->setTextData(value);
    return runJob(job, error, nullptr,
                  [name, value](JobOutcome outcome) { settleLateAnswer(name, Request::Write, outcome, value); });
}

JobOutcome keyringDelete(const QString &name, QString *error)
{
    auto *job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(name);
    return runJob(job, error, nullptr,
                  [name](JobOutcome outcome) { settleLateAnswer(name, Request::Delete, outcome, QString()); });
}

void startLateWrite(const QString &name, const QString &value)
{
    // Runs from the keyring's answer: the value goes on without waiting for this one.
    QKeychain::Job *job = nullptr;
    if (value.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(kService);
    } else {
        auto *write = new QKeychain::WritePasswordJob(kService);
        write->setTextData(value);
        job = write;
    }
    job->setKey(name);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    ++g_pendingRequests;
    setWanted(name, value);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, name, value] {
        const JobOutcome outcome = outcomeOf(*job);
        job->deleteLater();
        QTimer::singleShot(0, notifier(), [name, value, outcome] {
            settleLateAnswer(name, value.isEmpty() ? Request::Delete : Request::Write, outcome, value);
        });
    });
    job->start();
}
#else
JobOutcome keyringRead(const QString &, QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("this build has no keyring support");
    return JobOutcome::Failed;
}
JobOutcome keyringWrite(const QString &name, const QString &value, QString *error)
{
    QString v = value;
    return keyringRead(name, v, error);
}
JobOutcome keyringDelete(const QString &name, QString *error)
{
    QString v;
    return keyringRead(name, v, error);
}
#endif

// The profile's copy (the user's choice where no keyring answers).
QString profileCopy(const QString &name)
{
    return profileString(Section::AlertSettings.toString(), name);
}

void removeProfileCopy(const QString &name)
{
    if (profile().hasValue(Section::AlertSettings.toString(), name))
        profile().removeValue(Section::AlertSettings.toString(), name);
}

} // namespace

QString StoreName(Store store)
{
    switch (store) {
    case Store::Keyring:
        return QStringLiteral("keyring");
    case Store::Session:
        return QStringLiteral("session");
    case Store::Profile:
        return QStringLiteral("profile");
    case Store::None:
        break;
    }
    return QStringLiteral("none");
}

Notifier *notifier()
{
    static Notifier *instance = new Notifier;
    return instance;
}

void SetKeyringWait(int milliseconds)
{
    g_keyringWaitMs.store(milliseconds);
}

bool KeyringRequestPending()
{
    return g_pendingRequests > 0;
}

bool KeyringAvailable(QString *why)
{
    if (g_pendingRequests > 0) {
        if (why)
            *why = kPendingReason;
        return false;
    }
    // Reading a name nobody stores asks the keyring without changing it.
    QString value;
    return keyringRead(QStringLiteral("Keyring Probe"), value, why) != JobOutcome::Failed;
}

StoreResult Set(const QString &name, const QString &value, Fallback fallback)
{
    StoreResult r;
    QString why;
    if (value.isEmpty()) {
        {
            QMutexLocker lock(&sessionMutex());
            session().remove(name);
        }
        removeProfileCopy(name);
        if (g_pendingRequests > 0)
            setWanted(name, QString()); // the keyring forgets it once it answers
        else
            keyringDelete(name, &why);
        return r;
    }
    // A request the keyring has not answered holds up every other: asking again would only
    // wait for the time-out once more.
    JobOutcome outcome = JobOutcome::Failed;
    if (g_pendingRequests > 0)
        why = kPendingReason;
    else
        outcome = keyringWrite(name, value, &why);
    if (outcome == JobOutcome::Done) {
        // No copy stays behind where it could be read in the clear.
        removeProfileCopy(name);
        QMutexLocker lock(&sessionMutex());
        session().remove(name);
        r.where = Store::Keyring;
        return r;
    }
    qCDebug(lcSettings).noquote() << "keyring not used:" << why;
    r.note = QStringLiteral("No desktop keyring answered (%1).").arg(why);
    if (fallback == Fallback::Nowhere)
        return r; // nothing stored and nothing removed
    // Should the keyring answer after all, it takes this value over.
    if (g_pendingRequests > 0)
        setWanted(name, value);
    if (fallback == Fallback::Profile) {
        {
            QMutexLocker lock(&sessionMutex());
            session().remove(name);
        }
        writeProfileString(Section::AlertSettings.toString(), name, value);
        r.where = Store::Profile;
        r.note += QStringLiteral(" The password is stored in the profile, readable by anyone who can read your files.");
    } else {
        {
            QMutexLocker lock(&sessionMutex());
            session().insert(name, value);
        }
        // An older password left in the profile would come back at the next start.
        removeProfileCopy(name);
        r.where = Store::Session;
        r.note += QStringLiteral(" The password is kept until the program ends.");
    }
    return r;
}

Store Get(const QString &name, QString &value)
{
    {
        QMutexLocker lock(&sessionMutex());
        const auto it = session().constFind(name);
        if (it != session().cend()) {
            value = *it;
            return Store::Session;
        }
    }
    QString why;
    // While an earlier request is unanswered the keyring is not asked: this one would wait behind it.
    const JobOutcome o = g_pendingRequests > 0 ? JobOutcome::Failed : keyringRead(name, value, &why);
    if (o == JobOutcome::Done)
        return Store::Keyring;
    const QString stored = profileCopy(name);
    if (stored.isEmpty())
        return Store::None;
    value = stored;
    // A keyring that answers takes over a copy kept in the clear.
    if (o == JobOutcome::NotFound && keyringWrite(name, stored, &why) == JobOutcome::Done) {
        removeProfileCopy(name);
        return Store::Keyring;
    }
    return Store::Profile;
}

} // namespace quintor::Secrets
