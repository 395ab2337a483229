#include "core/helpers/DesHelper.h"
#include "platform/Trace.h"

#include <QStringDecoder>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

namespace {

// Both the cipher and the output must fit this buffer, as the server expects.
constexpr int kBufferSize = 1024;

// DES lives in OpenSSL's legacy provider; "default" must stay loaded beside it.
const EVP_CIPHER* desEcb()
{
    static const EVP_CIPHER* cipher = [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        return static_cast<const EVP_CIPHER*>(EVP_CIPHER_fetch(nullptr, "DES-ECB", "provider=legacy"));
    }();
    return cipher;
}

QByteArray keyBytes(const QString& key)
{
    QByteArray bytes = key.toUtf8().left(8);
    bytes.append(8 - bytes.size(), '\0'); // a short key is padded with zero bytes
    return bytes;
}

std::optional<QByteArray> runDes(const QByteArray& input, const QString& key, bool encrypt)
{
    const EVP_CIPHER* cipher = desEcb();
    if (!cipher)
        return std::nullopt;
    // Output of a block cipher with padding is at most one block longer than its input.
    const int needed = encrypt ? (input.size() / 8 + 1) * 8 : input.size();
    if (needed > kBufferSize)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const QByteArray k = keyBytes(key);
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
                          nullptr, encrypt ? 1 : 0)
        != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    QByteArray out(kBufferSize + 8, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(input.constData()),
                         int(input.size()))
        != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), o + len, &tail) != 1)
        return std::nullopt;
    out.truncate(len + tail);
    return out;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return 0;
}

} // namespace

std::optional<QString> DesHelper::encryptUseDES(const QString& plainText, const QString& key)
{
    const auto cipher = runDes(plainText.toUtf8(), key, true);
    if (!cipher) {
        DTRACE(QStringLiteral("DES加密失败"));
        return std::nullopt;
    }
    return encodeString(QString::fromLatin1(cipher->toBase64()));
}

std::optional<QString> DesHelper::decryptUseDES(const QString& cipherText, const QString& key)
{
    const auto decoded = QByteArray::fromBase64Encoding(cipherText.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    const auto plain = runDes(decoded.decoded, key, false);
    if (!plain)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*plain);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

QString DesHelper::encodeString(const QString& text)
{
    // toPercentEncoding keeps only the unreserved characters, so the reserved
    // "!*'();:@&=+$,/?%#[]" are escaped too.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString DesHelper::decodeString(const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

QString DesHelper::stringWithHexBytes2(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray DesHelper::parseHexToByteArray(const QString& hex)
{
    QByteArray bytes(hex.size() / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(hexValue(hex.at(2 * i)) * 16 + hexValue(hex.at(2 * i + 1)));
    return bytes;
}
