#pragma once
#include <QString>

// User-defaults keys of the logged-in user's session.
namespace UserSessionKeys {
inline const QString UserIdentity = QStringLiteral("UserIdentity");     // session token
inline const QString UserName = QStringLiteral("UserName");             // name typed at login
inline const QString UserId = QStringLiteral("UserId");                 // server's user id
inline const QString HRUserID = QStringLiteral("HRUserID");             // bank-card plug-in id, survives logout
inline const QString UserType = QStringLiteral("UserType");
inline const QString UserShopStatus = QStringLiteral("UserShopStatus");
inline const QString UserShopID = QStringLiteral("UserShopID");
inline const QString UserLoginStatus = QStringLiteral("UserLoginStatus");
inline const QString UserAccountPwd = QStringLiteral("UserAccountPwd"); // remembered account; never a password
} // namespace UserSessionKeys
