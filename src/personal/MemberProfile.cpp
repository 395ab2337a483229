/*
 * Holds the JSON record of the member reply, with the calls that fetch, keep and read it.
 * request() fetches the record. When the reply is accepted for the member who was signed in at the
 * call, it writes the two ids into the session, keeps the record under that member's name in
 * UserDefaults and posts kLoaded before calling back. kept() reads that copy back only for the
 * same member, and forgetKept() drops it. requestOver() wraps request() with a screen's loading
 * overlay and a failure tip. The readers turn missing or mistyped keys into empty text.
 */
#include "personal/MemberProfile.h"

#include "common/Helper.h"
#include "core/entity/UserEntityPart.h"
#include "core/helpers/Money.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/shell/BaseViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/TextLayout.h"

#include <memory>

namespace {

const QString kMemberPath = QStringLiteral("plugins/appapi/index.php?app=member");
const QString kKeptProfile = QStringLiteral("MemberProfile");
const QString kKeptMember = QStringLiteral("member");
const QString kKeptRecord = QStringLiteral("record");

// Who the session belongs to; empty while nobody is logged in.
QString sessionMember()
{
    const UserEntityPart& session = UserEntityPart::getInstance();
    // Logged out gives an empty name, which kept() treats as having no kept profile.
    return session.getUserLoginStatus() ? session.getUserName() : QString();
}

} // namespace

void MemberProfile::request(QObject* owner, std::function<void(const MemberProfile&)> accepted,
                            std::function<void()> finished, std::function<void()> unanswered)
{
    // A reply that comes after the session changed hands is the previous
    // member's: it neither fills a screen nor writes its ids into the
    // session now held by someone else.
    const QString member = sessionMember();
    NetRequest::getInstance().getJsonWithUrl(
        kMemberPath, {}, owner,
        [accepted, finished, member](const NetReply& reply) {
            // Accepted means status 1 from a session that has not changed hands. Example: member
            // "a" asks, logs out, and "b" logs in before the reply; sessionMember() is then "b",
            // so nothing is written and only finished runs.
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) == 1 && member == sessionMember()) {
                const MemberProfile profile = fromValue(Json::at(reply, QStringLiteral("data")));
                UserEntityPart& session = UserEntityPart::getInstance();
                session.setUserId(profile.misUserId());
                session.setHRUserId(profile.userId());
                // The member's name is stored beside the record so kept() can tell whose figures
                // they are.
                UserDefaults::standard().setObject(
                    kKeptProfile, QVariantMap{{kKeptMember, member}, {kKeptRecord, profile.record().toVariantMap()}});
                NotificationCenter::defaultCenter().postNotification(kLoaded, profile.record());
                if (accepted)
                    accepted(profile);
            }
            if (finished)
                finished();
        },
        [finished, unanswered](const NetError&) {
            // On a transport failure unanswered runs before finished, so a caller's finished can
            // read any state that unanswered set.
            if (unanswered)
                unanswered();
            if (finished)
                finished();
        });
}

MemberProfile MemberProfile::kept()
{
    const QVariantMap kept = UserDefaults::standard().dictionaryForKey(kKeptProfile);
    const QString member = sessionMember();
    // No kept copy also lands here: the stored name is then empty and differs from any signed-in
    // name.
    if (member.isEmpty() || kept.value(kKeptMember).toString() != member)
        return MemberProfile();
    return MemberProfile(QJsonObject::fromVariantMap(kept.value(kKeptRecord).toMap()));
}

void MemberProfile::forgetKept() { UserDefaults::standard().removeObjectForKey(kKeptProfile); }

void MemberProfile::requestOver(BaseViewController* screen, std::function<void(const MemberProfile&)> accepted)
{
    screen->showLoading();
    // The flag is shared by the two callbacks. accepted sets it for a non-empty profile, and
    // finished, which request() runs after accepted for the same reply, reads it.
    auto got = std::make_shared<bool>(false);
    request(
        screen,
        [accepted, got](const MemberProfile& profile) {
            // An accepted reply without a member is no profile either.
            if (profile.isEmpty())
                return;
            *got = true;
            if (accepted)
                accepted(profile);
        },
        [screen, got] {
            screen->hideLoading();
            // A refusal, a changed session, an empty profile or a transport failure all leave the
            // flag false, so each of them shows the tip.
            if (!*got)
                Helper::showTip(kLoadFailed);
        });
}

MemberProfile MemberProfile::fromNotification(const QVariant& object)
{
    // An object that does not convert to a JSON object gives an empty profile.
    return MemberProfile(object.toJsonObject());
}

MemberProfile MemberProfile::fromValue(const QJsonValue& data)
{
    return MemberProfile(Json::object(data));
}

QString MemberProfile::text(const QString& key) const
{
    return Json::text(m_data.value(key));
}

QString MemberProfile::shown(const QString& key) const
{
    // Only the shown readers clip. Ids, the portrait and the QR address read through text() and
    // stay whole.
    return TextLayout::clipped(text(key));
}

QString MemberProfile::consumeCoupon() const
{
    return Money::text(m_data.value(QStringLiteral("consume_coupon")));
}

QString MemberProfile::dod() const
{
    return Money::text(m_data.value(QStringLiteral("dod")));
}

QString MemberProfile::displayName() const
{
    // A missing telephone counts as none bound, so the name never shows empty
    // while the member has an e-mail or an id.
    if (!phoneMob().isEmpty())
        return phoneMob();
    if (!email().isEmpty())
        return email();
    // A member with no telephone and the e-mail "a@b" is named "a@b". With neither, the server id
    // is used, clipped like the other shown texts.
    return TextLayout::clipped(misUserId());
}
