/*
 * Creates and reuses write keys, and runs a keyed transfer through Attempt. Tries wait 2 and then
 * 6 seconds between them. A try counts as answered only when the shop's word can be read.
 */
#include "core/network/RepeatedWrite.h"

#include "core/network/Json.h"

#include <QRandomGenerator>
#include <iterator>

QString WriteKey::make()
{
    QRandomGenerator* random = QRandomGenerator::global();
    return QStringLiteral("%1%2")
        .arg(random->generate64(), 16, 16, QLatin1Char('0'))
        .arg(random->generate64(), 16, 16, QLatin1Char('0'));
}

QString WriteKey::keyFor(const QVariantMap& what)
{
    // A new key is made when none is held or the content differs from the last action. The same
    // content reuses the key, so the shop can recognise a repeat.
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

bool RepeatedWrite::isAnswered(const HttpResult& result)
{
    if (!Attempt::isReadable(result))
        return false;
    if (!result.isSuccessStatus())
        return true;
    QJsonParseError error{};
    const QJsonDocument document = Json::parse(result.body, &error);
    // A 2xx body must parse as an object or array. An empty body or a parse error counts as
    // unanswered, which leads to another try.
    return error.error == QJsonParseError::NoError && (document.isObject() || document.isArray());
}

void RepeatedWrite::start(const Transfer& transfer, Done done)
{
    Attempt::Policy policy;
    policy.limits = transfer.limits();
    policy.backOff.assign(std::begin(kBackOffSeconds), std::end(kBackOffSeconds));
    policy.readable = &RepeatedWrite::isAnswered;
    // Tries go on whoever asked: the client lives as long as the process.
    Attempt::run(&networkManager(), std::move(policy), [transfer] { return net::start(transfer); }, std::move(done));
}

} // namespace net
