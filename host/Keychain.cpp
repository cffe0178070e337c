#include "host/Keychain.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace korvex {

namespace {

QString jobError(const QKeychain::Job *job)
{
    const QString text = job->errorString().simplified();
    return text.isEmpty() ? u"keychain error %1"_s.arg(int(job->error())) : text;
}

// A keychain that never answers (a locked wallet waiting for its owner) must not hang the client,
// so each job gets a bounded wait. A job that answers late deletes itself and changes nothing here.
QCoro::Task<bool> finishJob(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    job->setAutoDelete(false);
    job->start();
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (!done) {
        // Keep the job alive until it answers, then let it go.
        job->setAutoDelete(true);
        co_return false;
    }
    co_return true;
}

// Deletes a finished job once the caller has read it.
struct JobDeleter {
    QKeychain::Job *job;
    bool finished = false;
    ~JobDeleter()
    {
        if (finished)
            job->deleteLater();
    }
};

QString timeoutText(std::chrono::milliseconds timeout)
{
    return u"the keychain did not answer within %1 ms"_s.arg(timeout.count());
}

const QString kStillSilent = u"the keychain did not answer earlier in this run"_s;

QString argumentError(const QString &command, const QString &name)
{
    return u"invalid args `%1` for command `%2`: expected a string"_s.arg(name, command);
}

} // namespace

Keychain::Keychain(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{
}

QCoro::Task<bool> Keychain::finish(QKeychain::Job *job)
{
    const bool answered = co_await finishJob(job, m_timeout);
    if (!answered)
        m_unresponsive = true;
    co_return answered;
}

QCoro::Task<CommandResult> Keychain::set(QString key, QString value)
{
    if (m_unresponsive)
        co_return CommandResult::failure(kStillSilent);
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setBinaryData(value.toUtf8());
    JobDeleter deleter{job};
    if (!co_await finish(job)) {
        // The caller keeps the secret elsewhere from now on. Should the write still land, it would
        // leave behind a secret this run no longer holds (a session signed out meanwhile, restored
        // at the next start): it is taken out again as soon as it lands.
        const QString service = m_service;
        QObject::connect(job, &QKeychain::Job::finished, job, [service, key](QKeychain::Job *landed) {
            if (landed->error() != QKeychain::NoError)
                return;
            auto *undo = new QKeychain::DeletePasswordJob(service);
            undo->setKey(key);
            undo->setAutoDelete(true);
            undo->start();
        });
        co_return CommandResult::failure(timeoutText(m_timeout));
    }
    deleter.finished = true;
    if (job->error() != QKeychain::NoError)
        co_return CommandResult::failure(jobError(job));
    co_return CommandResult::success();
}

QCoro::Task<CommandResult> Keychain::get(QString key)
{
    if (m_unresponsive)
        co_return CommandResult::failure(kStillSilent);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    JobDeleter deleter{job};
    if (!co_await finish(job))
        co_return CommandResult::failure(timeoutText(m_timeout));
    deleter.finished = true;
    if (job->error() == QKeychain::EntryNotFound)
        co_return CommandResult::success();
    if (job->error() != QKeychain::NoError)
        co_return CommandResult::failure(jobError(job));
    const QByteArray bytes = job->binaryData();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        co_return CommandResult::failure(u"the stored secret is not valid UTF-8 text"_s);
    co_return CommandResult::success(text);
}

QCoro::Task<CommandResult> Keychain::remove(QString key)
{
    if (m_unresponsive)
        co_return CommandResult::failure(kStillSilent);
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    JobDeleter deleter{job};
    if (!co_await finish(job))
        co_return CommandResult::failure(timeoutText(m_timeout));
    deleter.finished = true;
    if (job->error() == QKeychain::EntryNotFound || job->error() == QKeychain::NoError)
        co_return CommandResult::success();
    co_return CommandResult::failure(jobError(job));
}

QCoro::Task<CommandResult> Keychain::dispatch(QString command, QJsonObject args)
{
    const bool isSet = command == QLatin1String("secure_set");
    const bool isGet = command == QLatin1String("secure_get");
    const bool isDelete = command == QLatin1String("secure_delete");
    if (!isSet && !isGet && !isDelete)
        co_return CommandResult::failure(u"command %1 not found"_s.arg(command));
    // Arguments are checked before the keychain is touched.
    if (!args.value(u"key"_s).isString())
        co_return CommandResult::failure(argumentError(command, u"key"_s));
    const QString key = args.value(u"key"_s).toString();
    if (isSet) {
        if (!args.value(u"value"_s).isString())
            co_return CommandResult::failure(argumentError(command, u"value"_s));
        co_return co_await set(key, args.value(u"value"_s).toString());
    }
    if (isGet)
        co_return co_await get(key);
    co_return co_await remove(key);
}

} // namespace korvex
