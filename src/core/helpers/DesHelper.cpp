#include "core/helpers/DesHelper.h"
#include "platform/Trace.h"

#include <QLibrary>
#include <QStringDecoder>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/provider.h>

#include <memory>

namespace {

// Both the cipher and the output must fit this buffer, as the server expects.
constexpr int kBufferSize = 1024;

// The cipher library is opened with the first secret (a login, a new phone
// number), not at launch: linked, it costs every start a megabyte and a
// share of the dynamic linker's time.
struct Crypto {
    decltype(&OSSL_PROVIDER_load) providerLoad = nullptr;
    decltype(&EVP_CIPHER_fetch) cipherFetch = nullptr;
    decltype(&EVP_CIPHER_CTX_new) ctxNew = nullptr;
    decltype(&EVP_CIPHER_CTX_free) ctxFree = nullptr;
    decltype(&EVP_CipherInit_ex) init = nullptr;
    decltype(&EVP_CIPHER_CTX_set_padding) setPadding = nullptr;
    decltype(&EVP_CipherUpdate) update = nullptr;
    decltype(&EVP_CipherFinal_ex) finish = nullptr;
    const EVP_CIPHER* desEcb = nullptr;
};

template <typename F>
bool resolve(QLibrary& library, const char* name, F& into)
{
    into = reinterpret_cast<F>(library.resolve(name));
    return into != nullptr;
}

// Null when the library or DES cannot be had.
const Crypto* crypto()
{
    static const std::optional<Crypto> loaded = []() -> std::optional<Crypto> {
        static QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
        Crypto c;
        if (!resolve(library, "OSSL_PROVIDER_load", c.providerLoad)
            || !resolve(library, "EVP_CIPHER_fetch", c.cipherFetch)
            || !resolve(library, "EVP_CIPHER_CTX_new", c.ctxNew)
            || !resolve(library, "EVP_CIPHER_CTX_free", c.ctxFree)
            || !resolve(library, "EVP_CipherInit_ex", c.init)
            || !resolve(library, "EVP_CIPHER_CTX_set_padding", c.setPadding)
            || !resolve(library, "EVP_CipherUpdate", c.update)
            || !resolve(library, "EVP_CipherFinal_ex", c.finish)) {
            DTRACE(QStringLiteral("no cipher library: %1").arg(library.errorString()));
            return std::nullopt;
        }
        // DES lives in OpenSSL's legacy provider; "default" must stay loaded beside it.
        c.providerLoad(nullptr, "legacy");
        c.providerLoad(nullptr, "default");
        c.desEcb = c.cipherFetch(nullptr, "DES-ECB", "provider=legacy");
        if (!c.desEcb)
            return std::nullopt;
        return c;
    }();
    return loaded ? &*loaded : nullptr;
}

QByteArray keyBytes(const QString& key)
{
    QByteArray bytes = key.toUtf8().left(8);
    bytes.append(8 - bytes.size(), '\0'); // a short key is padded with zero bytes
    return bytes;
}

std::optional<QByteArray> runDes(const QByteArray& input, const QString& key, bool encrypt)
{
    const Crypto* c = crypto();
    if (!c)
        return std::nullopt;
    // Output of a block cipher with padding is at most one block longer than its input.
    const int needed = encrypt ? (input.size() / 8 + 1) * 8 : input.size();
    if (needed > kBufferSize)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(c->ctxNew(), c->ctxFree);
    if (!ctx)
        return std::nullopt;
    const QByteArray k = keyBytes(key);
    if (c->init(ctx.get(), c->desEcb, nullptr, reinterpret_cast<const unsigned char*>(k.constData()), nullptr,
                encrypt ? 1 : 0)
        != 1)
        return std::nullopt;
    c->setPadding(ctx.get(), 1);
    QByteArray out(kBufferSize + 8, Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    int tail = 0;
    if (c->update(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(input.constData()), int(input.size()))
        != 1)
        return std::nullopt;
    if (c->finish(ctx.get(), o + len, &tail) != 1)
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
