/*
 * Tests the login session kept by the UserEntityPart singleton in the UserDefaults store, plus
 * part lookup in BaseEntity. Session setters write keys named in UserSessionKeys, and a null value
 * removes a key. Logging out removes every key except the login status. The payment plug-in id,
 * stored as the HR user id, is dropped whenever a different member id is written. Reopening the
 * store from the test home reads back what was written.
 */
#include "support/TestSupport.h"

#include "core/entity/BaseEntity.h"
#include "core/entity/UserEntity.h"
#include "core/entity/UserEntityPart.h"
#include "core/entity/UserSessionKeys.h"
#include "platform/Config.h"
#include "platform/UserDefaults.h"

#include <functional>

using testsupport::AppTest;

namespace {

class SessionStoreTest : public AppTest {
protected:
    // Both accessors return the process-wide session and store that every test here reads and
    // writes.
    UserEntityPart& session() { return UserEntityPart::getInstance(); }
    UserDefaults& defaults() { return UserDefaults::standard(); }

    // A logged-in session with every key written, the remembered account included.
    void fillSession()
    {
        session().setUserIdentity("tok-1");
        session().setUserName("alice");
        session().setUserId("42");
        // Must follow setUserId. Writing a different member id clears the HR id, so the reverse
        // order would lose "hr-7" whenever an earlier step left another id behind.
        session().setHRUserId("hr-7");
        // Sets the user type and the shop status together: 2 and 1 here, read back by getUserType
        // and getUserShopStatus.
        session().setUserType(2, 1);
        // The shop id and the remembered account have no session setter used here, so they are
        // written to the store directly.
        defaults().setObject(UserSessionKeys::UserShopID, "s-9");
        defaults().setObject(UserSessionKeys::UserAccountPwd,
                             QVariantMap{{"phone", "13800000000"}, {"password", "old"}});
        session().setUserLoginStatus(true);
    }

    // Every session key, used to check which keys logout removes and which it keeps.
    QStringList allKeys() const
    {
        using namespace UserSessionKeys;
        return {UserIdentity, UserName, UserId, HRUserID, UserType, UserShopStatus,
                UserShopID, UserLoginStatus, UserAccountPwd};
    }
};

TEST_F(SessionStoreTest, AbsentKeysReadAsEmptyZeroFalseOrNull)
{
    struct Case {
        const char* name;
        std::function<QVariant()> read;
        QVariant expected;
    };
    // Absent strings read as empty, numbers as 0 and the flag as false, so callers need no
    // presence check.
    const QList<Case> cases = {
        {"identity", [&] { return QVariant(session().getUserIdentity()); }, QString("")},
        {"name", [&] { return QVariant(session().getUserName()); }, QString("")},
        {"user id", [&] { return QVariant(session().getUserId()); }, QString("")},
        {"hr id", [&] { return QVariant(session().getHRUserId()); }, QString("")},
        {"shop id", [&] { return QVariant(session().getUserShopId()); }, QString("")},
        {"type", [&] { return QVariant(session().getUserType()); }, qint64(0)},
        {"shop status", [&] { return QVariant(session().getUserShopStatus()); }, qint64(0)},
        {"login status", [&] { return QVariant(session().getUserLoginStatus()); }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(), c.expected) << c.name;
    // Requests send the token field even with nothing stored.
    EXPECT_FALSE(session().getUserIdentity().isNull());
    // The remembered account is the one value reported as absent rather than empty.
    EXPECT_FALSE(session().getUserAccountPassword().has_value());
}

TEST_F(SessionStoreTest, StoredValuesReadBackAndSurviveRestart)
{
    fillSession();
    // Reopening the store reads back what was written, so each value must have reached storage,
    // not only memory.
    defaults().open(home()); // as at the next launch
    EXPECT_EQ(session().getUserIdentity(), "tok-1");
    EXPECT_EQ(session().getUserName(), "alice");
    EXPECT_EQ(session().getUserId(), "42");
    EXPECT_EQ(session().getHRUserId(), "hr-7");
    EXPECT_EQ(session().getUserType(), 2);
    EXPECT_EQ(session().getUserShopStatus(), 1);
    EXPECT_EQ(session().getUserShopId(), "s-9");
    EXPECT_TRUE(session().getUserLoginStatus());
    const auto account = session().getUserAccountPassword();
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->value("phone").toString(), "13800000000");
}

TEST_F(SessionStoreTest, LogoutClearsSessionAndPaymentId)
{
    fillSession();
    session().setUserLoginStatus(false);
    defaults().open(home());
    // After logout only the login-status key remains, holding false. The remembered account is
    // among the keys removed.
    for (const QString& key : allKeys()) {
        if (key == UserSessionKeys::UserLoginStatus)
            EXPECT_TRUE(defaults().contains(key)) << key.toStdString();
        else
            EXPECT_FALSE(defaults().contains(key)) << key.toStdString();
    }
    // The next member must not pay with this one's plug-in id.
    EXPECT_EQ(session().getHRUserId(), "");
    EXPECT_FALSE(session().getUserLoginStatus());
    EXPECT_EQ(defaults().objectForKey(UserSessionKeys::UserLoginStatus), QVariant(false));
    // The login screen opens with empty fields.
    EXPECT_FALSE(session().getUserAccountPassword().has_value());
}

TEST_F(SessionStoreTest, LoginStatusTrueChangesNothingElse)
{
    fillSession();
    session().setUserLoginStatus(false);
    session().setHRUserId("hr-8");
    session().setUserIdentity("tok-2");
    // The snapshot is taken after the logout, so keys it removed are recorded as null and must
    // still be absent afterwards.
    QVariantMap before;
    for (const QString& key : allKeys())
        before.insert(key, defaults().objectForKey(key));

    // Setting the status to true only writes that key; it must neither restore nor remove any
    // other.
    session().setUserLoginStatus(true);

    for (const QString& key : allKeys()) {
        if (key == UserSessionKeys::UserLoginStatus)
            continue;
        EXPECT_EQ(defaults().objectForKey(key), before.value(key)) << key.toStdString();
    }
    EXPECT_TRUE(session().getUserLoginStatus());
}

TEST_F(SessionStoreTest, NullValueRemovesKey)
{
    fillSession();
    struct Case {
        QString key;
        std::function<void()> clear;
    };
    const QList<Case> cases = {
        {UserSessionKeys::UserIdentity, [&] { session().setUserIdentity(QString()); }},
        {UserSessionKeys::UserName, [&] { session().setUserName(QString()); }},
        {UserSessionKeys::UserId, [&] { session().setUserId(QString()); }},
        {UserSessionKeys::HRUserID, [&] { session().setHRUserId(QString()); }},
        {UserSessionKeys::UserType, [&] { session().setUserType(QVariant()); }},
        {UserSessionKeys::UserShopStatus, [&] { session().setUserShopStatus(QVariant()); }},
    };
    // The cases run in sequence on one filled session, and each removes only its own key. The
    // ASSERT confirms fillSession wrote that key first.
    for (const Case& c : cases) {
        ASSERT_TRUE(defaults().contains(c.key)) << c.key.toStdString();
        c.clear();
        EXPECT_FALSE(defaults().contains(c.key)) << c.key.toStdString();
    }
    // With the type key removed, getUserType falls back to 0.
    EXPECT_EQ(session().getUserType(), 0);
}

TEST_F(SessionStoreTest, LoginDataWritesItsKeysAndRemovesAbsentOnes)
{
    fillSession();
    // Keys present in the login data overwrite the stored ones. Session keys it covers but does
    // not carry, such as shop status and shop id, are removed. The user name lies outside its set
    // and is kept.
    session().setUserLoginData({{"token", "tok-3"}, {"userId", "77"}, {"userType", 3}});
    EXPECT_EQ(session().getUserIdentity(), "tok-3");
    EXPECT_EQ(session().getUserId(), "77");
    EXPECT_EQ(session().getUserType(), 3);
    EXPECT_FALSE(defaults().contains(UserSessionKeys::UserShopStatus));
    EXPECT_FALSE(defaults().contains(UserSessionKeys::UserShopID));
    EXPECT_EQ(session().getUserName(), "alice"); // not one of its keys
}

TEST_F(SessionStoreTest, UpdateUserEntityMakesThenRefreshesOneEntity)
{
    session().setUserEntity(nullptr);
    Config::instance().setApiBase("http://shop.test/");

    // With no entity yet, a missing map creates nothing.
    session().updateUserEntity(std::nullopt);
    EXPECT_EQ(session().userEntity(), nullptr);

    session().updateUserEntity(QVariantMap{{"userId", "5"}, {"userName", "bob"}, {"userPhoto", "p/1.jpg"}, {"shopId", "8"}});
    const auto entity = session().userEntity();
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->userIcon, "http://shop.test/p/1.jpg");
    EXPECT_EQ(entity->shopId, "8");
    EXPECT_EQ(entity->owner(), nullptr);

    // A later map refreshes the same object in place. Fields absent from that map become empty,
    // and the icon falls back to the base alone.
    session().updateUserEntity(QVariantMap{{"userId", "6"}});
    EXPECT_EQ(session().userEntity(), entity);
    EXPECT_EQ(entity->userId, "6");
    EXPECT_EQ(entity->userName, "");
    EXPECT_EQ(entity->userIcon, "http://shop.test/");

    // Resets the shared singleton and API base so later tests start with no entity and the default
    // base.
    session().setUserEntity(nullptr);
    Config::instance().setApiBase(Config::defaultApiBase());
}

// A part with a chosen id, used to check that entities key parts by getPartId rather than by
// object identity.
class NumberedPart : public BaseEntityPart {
public:
    explicit NumberedPart(int id) : m_id(id) {}
    int getPartId() const override { return m_id; }

private:
    int m_id;
};

TEST(BaseEntityTest, PartsAreKeyedByIdAndReplaced)
{
    auto entity = std::make_shared<BaseEntity>();
    EXPECT_TRUE(entity->entityParts().empty());
    EXPECT_EQ(entity->getPart(1), nullptr);

    // Two distinct objects share id 1, so adding the second must replace the first.
    auto first = std::make_shared<NumberedPart>(1);
    auto second = std::make_shared<NumberedPart>(1);
    // A plain BaseEntityPart reports id 0 and is built with the entity as its owner.
    auto plain = std::make_shared<BaseEntityPart>(entity);
    entity->addPart(first);
    entity->addPart(plain);
    entity->addPart(second);
    entity->addPart(nullptr);

    // Null is ignored and the second id-1 part replaced the first, leaving only the id-0 and id-1
    // parts.
    EXPECT_EQ(entity->entityParts().size(), 2u);
    EXPECT_EQ(entity->getPart(1), second);
    EXPECT_EQ(entity->getPart(0), plain);
    EXPECT_EQ(plain->owner(), entity);

    // Removing by id leaves parts with other ids in place.
    entity->removePart(1);
    EXPECT_EQ(entity->getPart(1), nullptr);
    EXPECT_EQ(entity->getPart(0), plain);

    // The second constructor argument sets the owner, and the new entity starts with no parts.
    auto owned = std::make_shared<BaseEntity>(QVariant(), plain);
    EXPECT_EQ(owned->owner(), plain);
    EXPECT_TRUE(owned->entityParts().empty());
}

} // namespace

// Each case refills the session first, so it starts from member "42" holding payment id "hr-7".
TEST_F(SessionStoreTest, PaymentIdBelongsToOneMember)
{
    struct Case {
        const char* name;
        std::function<void()> write;
        QString hrUserId;
    };
    // Writing the same id again, or a null id, keeps the payment id. Any different member id,
    // written directly or through login data, clears it.
    const QList<Case> cases = {
        {"same member again", [&] { session().setUserId(session().getUserId()); }, "hr-7"},
        {"another member", [&] { session().setUserId("8"); }, ""},
        {"another member's login data", [&] { session().setUserLoginData({{"token", "t"}, {"userId", "9"}}); }, ""},
        {"no member named", [&] { session().setUserId(QString()); }, "hr-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillSession();
        c.write();
        EXPECT_EQ(session().getHRUserId(), c.hrUserId);
    }
}
