#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include "platform/Scheduler.h"

class QNetworkAccessManager;

// A payment provider's notices to a merchant's server that an order is paid,
// sent as a provider sends them: each notice is written to `file` before it
// goes out and stays there until the server answers "success", so that a
// notice not yet taken goes out again after a restart. Until then it is sent
// again after 2, 4, 8, 16 and 32 seconds, then every minute, for about a day.
// The server must take a repeated notice. Runs on the UI thread; the delays
// are the scheduler's.
class PaymentNotices : public QObject {
public:
    // Reads what an earlier run left in `file`; sends nothing yet.
    explicit PaymentNotices(const QString& file, QObject* parent = nullptr);
    ~PaymentNotices() override;

    // Keeps the form (posted as x-www-form-urlencoded) on disk, then sends it.
    void post(const QUrl& url, const QByteArray& form);
    // Sends every kept notice that is neither on its way nor waiting to be sent again.
    void resume();

    struct Notice {
        QString id;
        QUrl url;
        QByteArray form;
        int attempts = 0; // sent and not taken
        bool sending = false;
        Scheduler::TimerId retry = 0;
    };
    // The notices not yet taken, oldest first.
    const QList<Notice>& pending() const { return m_pending; }
    QString file() const { return m_file; }

    // Seconds before the next sending after `attempts` failed ones.
    static double retryDelay(int attempts);
    static constexpr int kMaxAttempts = 1445; // the back-off, then a minute apart for a day

private:
    void load();
    void save();
    void send(const QString& id);
    void answered(const QString& id, bool taken);
    Notice* find(const QString& id);
    QNetworkAccessManager* network();

    QString m_file;
    QList<Notice> m_pending;
    QNetworkAccessManager* m_network = nullptr;
};
