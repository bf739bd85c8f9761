#include "platform/secrets.h"

#include "platform/log.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"

#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QTimer>

#ifdef QUINTOR_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace quintor::Secrets {

namespace {

const QString kService = QStringLiteral("Quintor");
// A keyring that does not answer within this time counts as absent.
constexpr int kKeyringWaitMs = 10000;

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

#ifdef QUINTOR_HAVE_KEYCHAIN
// Runs a keyring job to its end on the calling thread (which must be able to run an event
// loop), bounded in time.
JobOutcome runJob(QKeychain::Job &job, QString *error)
{
    job.setAutoDelete(false);
    // Never the library's own fall-back to a plain file: that would store the secret in the clear.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished] { finished = true; });
    job.start();
    if (!finished)
        loop.exec();
    if (!finished) {
        if (error)
            *error = QStringLiteral("the keyring did not answer within %1 s").arg(kKeyringWaitMs / 1000);
        return JobOutcome::Failed;
    }
    if (job.error() == QKeychain::NoError)
        return JobOutcome::Done;
    if (job.error() == QKeychain::EntryNotFound)
        return JobOutcome::NotFound;
    if (error)
        *error = job.errorString();
    return JobOutcome::Failed;
}

JobOutcome keyringRead(const QString &name, QString &value, QString *error)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(name);
    const JobOutcome o = runJob(job, error);
    if (o == JobOutcome::Done)
        value = job.textData();
    return o;
}

JobOutcome keyringWrite(const QString &name, const QString &value, QString *error)
{
    QKeychain::WritePasswordJob job(kService);
    job.setKey(name);
    job.setTextData(value);
    return runJob(job, error);
}

JobOutcome keyringDelete(const QString &name, QString *error)
{
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(name);
    return runJob(job, error);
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

bool KeyringAvailable(QString *why)
{
    // Reading a name nobody stores asks the keyring without changing it.
    QString value;
    return keyringRead(QStringLiteral("Keyring Probe"), value, why) != JobOutcome::Failed;
}

StoreResult Set(const QString &name, const QString &value, bool allowProfile)
{
    StoreResult r;
    QString why;
    if (value.isEmpty()) {
        {
            QMutexLocker lock(&sessionMutex());
            session().remove(name);
        }
        removeProfileCopy(name);
        keyringDelete(name, &why);
        return r;
    }
    if (keyringWrite(name, value, &why) == JobOutcome::Done) {
        // No copy stays behind where it could be read in the clear.
        removeProfileCopy(name);
        QMutexLocker lock(&sessionMutex());
        session().remove(name);
        r.where = Store::Keyring;
        return r;
    }
    qCDebug(lcSettings).noquote() << "keyring not used:" << why;
    r.note = QStringLiteral("No desktop keyring answered (%1).").arg(why);
    if (allowProfile) {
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
    const JobOutcome o = keyringRead(name, value, &why);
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
