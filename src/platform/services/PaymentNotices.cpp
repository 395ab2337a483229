/*
 * Keeps a durable queue of form posts to a merchant's server and retries each one until the server
 * replies "success". Every notice is written to the JSON file before it is sent and again after
 * each failed attempt, so its attempt count survives a restart. post() adds a notice and sends it
 * at once. A reply that is not taken schedules the next send() through the scheduler with a
 * growing delay. A taken or given-up notice is removed and the file is rewritten. The in-flight
 * and timer state is not saved, so notices loaded from the file stay idle until resume().
 */
#include "platform/services/PaymentNotices.h"

#include "platform/Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUuid>

namespace {
// A transfer that stalls this long in milliseconds ends as a failed reply and counts as one
// attempt.
const int kTransferTimeoutMs = 15000;
// The delay in seconds from the sixth failed attempt onwards.
const double kLongestDelay = 60;
}

PaymentNotices::PaymentNotices(const QString& file, QObject* parent) : QObject(parent), m_file(file)
{
    load();
}

PaymentNotices::~PaymentNotices() = default;

double PaymentNotices::retryDelay(int attempts)
{
    // The delay doubles with each failure until it reaches the cap. For example, 1 failure gives 2
    // s, 3 failures give 8 s, 5 failures give 32 s, and 6 or more give 60 s. Counts below 1 are
    // treated as 1, giving 2 s.
    return attempts >= 6 ? kLongestDelay : double(1 << qMax(1, attempts));
}

void PaymentNotices::load()
{
    QFile file(m_file);
    // A missing or unreadable file means nothing is pending, as on a first run.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (!doc.isArray()) {
        // Kept aside rather than overwritten: it may hold a paid order.
        const QString corrupt = m_file + QStringLiteral(".corrupt");
        // Any earlier .corrupt copy is replaced, so only the latest unparsable file is kept.
        QFile::remove(corrupt);
        QFile::rename(m_file, corrupt);
        DTRACE(QStringLiteral("payment notices did not parse; kept as %1").arg(corrupt));
        return;
    }
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject o = value.toObject();
        Notice notice;
        notice.id = o.value(QStringLiteral("id")).toString();
        notice.url = QUrl(o.value(QStringLiteral("url")).toString());
        notice.form = o.value(QStringLiteral("form")).toString().toUtf8();
        notice.attempts = o.value(QStringLiteral("attempts")).toInt();
        // Entries with no id or no valid address are dropped, since they could be neither found
        // nor sent.
        if (!notice.id.isEmpty() && notice.url.isValid())
            m_pending.append(notice);
    }
}

void PaymentNotices::save()
{
    QJsonArray list;
    for (const Notice& notice : std::as_const(m_pending))
        list.append(QJsonObject{{QStringLiteral("id"), notice.id},
                                {QStringLiteral("url"), notice.url.toString()},
                                {QStringLiteral("form"), QString::fromUtf8(notice.form)},
                                {QStringLiteral("attempts"), notice.attempts}});
    // Only the folder itself is made: a home that is gone stays gone.
    QDir().mkdir(QFileInfo(m_file).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failed
    // write leaves the earlier list in place.
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly)) {
        DTRACE(QStringLiteral("payment notices could not be opened for writing: %1").arg(m_file));
        return;
    }
    // Only the owner may read or write the file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    if (!file.commit())
        DTRACE(QStringLiteral("payment notices could not be written: %1").arg(m_file));
}

void PaymentNotices::post(const QUrl& url, const QByteArray& form)
{
    Notice notice;
    // A fresh UUID keys the notice through send(), answered() and the file.
    notice.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    notice.url = url;
    notice.form = form;
    m_pending.append(notice);
    // On disk before it goes out: a run that ends now still owes it.
    save();
    send(notice.id);
}

void PaymentNotices::resume()
{
    // The ids are gathered first and each is sent by id; send() looks the notice up again itself.
    QStringList idle;
    for (const Notice& notice : std::as_const(m_pending))
        if (!notice.sending && !notice.retry)
            idle << notice.id;
    for (const QString& id : std::as_const(idle))
        send(id);
}

PaymentNotices::Notice* PaymentNotices::find(const QString& id)
{
    for (Notice& notice : m_pending)
        if (notice.id == id)
            return &notice;
    return nullptr;
}

QNetworkAccessManager* PaymentNotices::network()
{
    // Made on first use and owned by this object.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}

void PaymentNotices::send(const QString& id)
{
    Notice* notice = find(id);
    if (!notice || notice->sending)
        return;
    // Clearing `retry` marks the notice as no longer waiting on a timer. Setting `sending` makes
    // any further send() or resume() skip it until answered() runs.
    notice->retry = 0;
    notice->sending = true;
    QNetworkRequest request(notice->url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = network()->post(request, notice->form);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The merchant's server has the notice only when it says so.
        const bool taken = reply->error() == QNetworkReply::NoError && status == 200
            && reply->readAll().trimmed() == "success";
        if (!taken)
            DTRACE(QStringLiteral("payment notice not taken: %1").arg(reply->errorString()));
        // The notice is found again by id, since the list may have changed while the reply was on
        // its way.
        answered(id, taken);
    });
}

void PaymentNotices::answered(const QString& id, bool taken)
{
    Notice* notice = find(id);
    if (!notice)
        return;
    notice->sending = false;
    // Only a failure counts as an attempt. For example, the first failure makes attempts 1 and
    // schedules a resend after retryDelay(1) = 2 s.
    if (!taken && ++notice->attempts < kMaxAttempts) {
        const int attempts = notice->attempts;
        notice->retry = Scheduler::instance().after(retryDelay(attempts), this, [this, id] { send(id); });
        // Saved so that the new attempt count survives a restart.
        save();
        return;
    }
    if (!taken)
        DTRACE(QStringLiteral("payment notice given up after %1 attempts").arg(notice->attempts));
    // Reached when the notice was taken or has reached kMaxAttempts. In both cases it leaves the
    // list and the file.
    m_pending.removeIf([&id](const Notice& n) { return n.id == id; });
    save();
}
