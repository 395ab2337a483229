#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <functional>

class BaseViewController;
class QObject;

// The signed-in member as GET "app=member" answers it (its "data" object).
// Every key may be missing or of another type: the readers answer text,
// empty when there is none. Amounts read through Money (empty when
// unreadable); the texts screens show are cut to a row's worth. Read by the
// me tab, the profile screens and the DOD screen.
class MemberProfile {
public:
    MemberProfile() = default;
    explicit MemberProfile(const QJsonObject& data) : m_data(data) {}
    static MemberProfile fromValue(const QJsonValue& data);

    // GET "app=member" for the signed-in member. An accepted reply first
    // writes the member's two ids into the session, then reaches `accepted`;
    // `finished` runs after every answer, refusals and transport failures
    // included, after `unanswered` on a transport failure. Callbacks are
    // dropped once `owner` is gone.
    // Every accepted profile is also posted as kLoaded (the record as the
    // object), so that each screen showing the member follows it.
    static void request(QObject* owner, std::function<void(const MemberProfile& profile)> accepted,
                        std::function<void()> finished, std::function<void()> unanswered = {});
    // The same request over `screen`'s loading overlay, for a screen that
    // cannot go on without the profile: a refusal, a failure or an empty
    // profile tips kLoadFailed, and only a profile reaches `accepted`.
    static void requestOver(BaseViewController* screen, std::function<void(const MemberProfile& profile)> accepted);

    // The last profile the shop sent for the session's member, kept with
    // the session (an accepted request() keeps it), so that a start without
    // the shop shows his own figures; empty for anyone else or none yet.
    static MemberProfile kept();
    static void forgetKept();

    // The notification of an accepted profile; its object is the record.
    static inline const QString kLoaded = QStringLiteral("MemberProfileLoaded");
    static inline const QString kLoadFailed = QStringLiteral("资料加载失败,请稍后再试");
    static MemberProfile fromNotification(const QVariant& object);

    // No profile has come yet.
    bool isEmpty() const { return m_data.isEmpty(); }
    // The reply had this key: a value shown from it was the member's own.
    bool has(const QString& key) const { return m_data.contains(key); }
    QJsonObject record() const { return m_data; }
    QString text(const QString& key) const;

    // The member's id on the shop server (the session's "UserId").
    QString misUserId() const { return text(QStringLiteral("mis_user_id")); }
    // The member's id at the bank-card payment plug-in (the session's "HRUserID").
    QString userId() const { return text(QStringLiteral("user_id")); }
    QString phoneMob() const { return shown(QStringLiteral("phone_mob")); }
    QString email() const { return shown(QStringLiteral("email")); }
    QString portrait() const { return text(QStringLiteral("portrait")); }
    QString levelName() const { return shown(QStringLiteral("level_name")); }
    QString consumeCoupon() const;
    // The DOD balance.
    QString dod() const;
    // The address of the member's recommendation QR picture.
    QString qrcode() const { return text(QStringLiteral("qrcode")); }
    QString nickname() const { return shown(QStringLiteral("nickname")); }
    QString gender() const { return shown(QStringLiteral("gender")); }
    QString birthday() const { return shown(QStringLiteral("birthday")); }
    // Province, city and district names joined by ";".
    QString addressAreas() const { return shown(QStringLiteral("addressAreas")); }
    QString address() const { return shown(QStringLiteral("address")); }

    // The member as others know them, which is also the recommendation code:
    // the bound telephone, else the bound e-mail, else the server id.
    QString displayName() const;

private:
    QString shown(const QString& key) const;

    QJsonObject m_data;
};
