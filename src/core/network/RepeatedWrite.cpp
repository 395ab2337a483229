#include "core/network/RepeatedWrite.h"

#include "platform/Scheduler.h"
#include "platform/Trace.h"

#include <QRandomGenerator>
#include <memory>

namespace {

// What the shop answers a try that comes while an earlier one of the same
// key is still being carried out.
constexpr int kBusyStatus = 409;

bool neverReached(const net::HttpResult& result)
{
    switch (result.error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return !result.timedOut;
    default:
        return false;
    }
}

struct Run {
    net::RepeatedWrite::Send send;
    net::RepeatedWrite::Done done;
    int tries = 0;
    bool mayHaveReached = false;
};

void tryOnce(const std::shared_ptr<Run>& run)
{
    ++run->tries;
    run->send([run](const net::HttpResult& result) {
        if (!net::RepeatedWrite::isLost(result) && !(neverReached(result) && run->mayHaveReached)) {
            const bool notSent = !result.responded && neverReached(result);
            run->done(notSent ? net::RepeatedWrite::Outcome::NotSent : net::RepeatedWrite::Outcome::Answered,
                      result);
            return;
        }
        // A refused try after a lost one: the shop may be starting again.
        run->mayHaveReached = true;
        if (run->tries >= net::RepeatedWrite::kTries) {
            run->done(net::RepeatedWrite::Outcome::Unknown, result);
            return;
        }
        DTRACE(QStringLiteral("[Write] answer lost, asking again (%1)").arg(run->tries + 1));
        Scheduler::instance().after(net::RepeatedWrite::kBackOffSeconds[run->tries - 1], nullptr,
                                    [run] { tryOnce(run); });
    });
}

} // namespace

QString WriteKey::make()
{
    QRandomGenerator* random = QRandomGenerator::global();
    return QStringLiteral("%1%2")
        .arg(random->generate64(), 16, 16, QLatin1Char('0'))
        .arg(random->generate64(), 16, 16, QLatin1Char('0'));
}

QString WriteKey::keyFor(const QVariantMap& what)
{
    if (m_key.isEmpty() || what != m_what) {
        m_key = make();
        m_what = what;
    }
    return m_key;
}

void WriteKey::settle()
{
    m_key.clear();
    m_what.clear();
}

namespace net {

bool RepeatedWrite::isLost(const HttpResult& result)
{
    if (result.responded)
        return result.status == kBusyStatus;
    return !neverReached(result);
}

void RepeatedWrite::start(Send send, Done done)
{
    auto run = std::make_shared<Run>();
    run->send = std::move(send);
    run->done = std::move(done);
    tryOnce(run);
}

} // namespace net
