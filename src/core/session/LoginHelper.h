#pragma once
#include <QObject>
#include <QString>
#include <functional>

// The life of the user's session: login with user name and password, the
// silent login with the stored token, and logout. What they change: the
// stored session (UserEntityPart), AppDelegate::isLogin, the notification
// "Logout" and the usage statistics.
//
// The session changes happen whatever becomes of the caller; the caller's
// callbacks run only while `owner` is alive (always when owner is null).
// All of it runs on the UI thread. What a token login without an answer
// leaves (a pending session, asked again) is SessionKeeper's.
class LoginHelper {
public:
    using Callback = std::function<void()>;

    // success after an accepted login, everything stored and the session
    // event "Login" posted with `loginObject` ("login", or "pay" on the way
    // to paying), also when the owner has gone; failure only on a transport
    // failure (a refusal shows the server's "msg" and calls neither). Either
    // callback may be empty.
    static void loginWithUserName(const QString& userName, const QString& password, QObject* owner,
                                  Callback success, Callback failure,
                                  const QString& loginObject = QStringLiteral("login"));

    // Exchanges the stored token for a new one. failure when no session is
    // stored (no request) or when the shop gave no answer; a refused token
    // calls neither and leaves the stored session as it is.
    static void useTokenToLoginWithSuccess(QObject* owner, Callback success, Callback failure);

    // What became of a token login.
    enum class TokenAnswer {
        Accepted,  // isLogin true, the new token stored
        Refused,   // a readable reply without a token: isLogin false
        NoAnswer,  // a transport failure, a time-out or a body that is not the
                   // shop's JSON: isLogin false, worth asking again
        NoSession, // no token or no user name stored: no request
    };
    // The token login with its outcome. The stored session stays whatever
    // the outcome; `quiet` sends it without the gateway's failure tip.
    static void useTokenToLogin(QObject* owner, std::function<void(TokenAnswer)> answered, bool quiet = false);

    // completion only after an accepted logout; the server's "msg" shows
    // either way. failure after a refusal or a transport failure, with the
    // session unchanged.
    static void logoutWithCompletion(QObject* owner, Callback completion, Callback failure = {});

    LoginHelper() = delete;
};
