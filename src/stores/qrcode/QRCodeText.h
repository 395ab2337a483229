#pragma once
#include <QString>

// The text of one of the application's QR codes: the API base URL with a
// query of key and value pairs. A store's code has "user_type" "shop" and
// "store_id"; a member's invitation has "user_type" "user" and the
// recommendation code as "user_id" or "invite_code" (the later one wins).
struct QRCodeText {
    QString userType;      // as written: "shop" and "user" are known, in lower case
    QString storeId;
    QString recommendCode; // percent-escapes undone

    bool isStore() const { return userType == QLatin1String("shop"); }
    bool isMember() const { return userType == QLatin1String("user"); }

    // Whether the text is an address under the API base: same scheme, host
    // and port, and a path that starts with the base's path.
    static bool isApplicationCode(const QString& text, const QString& apiBase);

    // The pairs of the text, split at every "?", "&" and "="; a key is
    // followed by its value, and a key with nothing after it has none.
    static QRCodeText parse(const QString& text);
};
