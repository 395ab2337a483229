#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// DES (ECB, PKCS#7) for the "secret" request parameter. The key's first
// 8 bytes (UTF-8) are used; callers read the key from the "desKey" setting.
class DesHelper {
public:
    // Base64 of the ciphertext, then percent-escaped. nullopt on failure,
    // e.g. for a text of 1024 UTF-8 bytes or more.
    static std::optional<QString> encryptUseDES(const QString& plainText, const QString& key);
    // The inverse of the Base64 step and the cipher (not of the escaping);
    // nullopt when the input is not Base64, does not decrypt or is not UTF-8.
    static std::optional<QString> decryptUseDES(const QString& cipherText, const QString& key);

    // Percent-escapes everything but letters, digits and "-._~".
    static QString encodeString(const QString& text);
    static QString decodeString(const QString& text);

    static QString stringWithHexBytes2(const QByteArray& bytes);
    static QByteArray parseHexToByteArray(const QString& hex);
};
