/*
 * Tests the DesHelper DES routines and their escaping helpers. encryptUseDES pads the UTF-8 text
 * to whole 8-byte blocks and encrypts it under the first eight key bytes. It returns Base64 that
 * encodeString has already percent-escaped. decryptUseDES takes plain Base64, so a caller must run
 * decodeString on an encrypt result before decrypting it. Both return an empty optional for input
 * they cannot handle.
 */
#include "core/helpers/DesHelper.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("Kq8!vW#d");

// Expected ciphertexts come from `openssl enc -des-ecb -nosalt -K <key hex> | base64`.
TEST(DesHelperTest, EncryptMatchesKnownVectors)
{
    struct Case {
        QString text;
        QString key;
        QString base64;
    };
    // Eight bytes of ciphertext give 12 Base64 characters ending in one "=", and sixteen bytes
    // give 24 ending in "==". An empty text still yields one whole padding block.
    const QList<Case> cases = {
        {"13812345678", kKey, "lE2ka8+tb3vtQXTM4ZEpdQ=="},
        {"admin", kKey, "iSNP2x2wLlE="},
        {"", kKey, "yLnFhcv6O78="},
        {"12345678", kKey, "MlvL1qU24ZnIucWFy/o7vw=="}, // a full block still gains a padding block
        {QString::fromUtf8("张三abc"), kKey, "+Y7Ay5ZFqLtpGml8cD50dQ=="},
        {"hello", "12345678", "uhbGoCVxJa8="},
        {"hello", "12345678-and-more", "uhbGoCVxJa8="}, // only the first 8 key bytes count
    };
    for (const Case& c : cases) {
        const auto secret = DesHelper::encryptUseDES(c.text, c.key);
        ASSERT_TRUE(secret.has_value()) << c.text.toStdString();
        // The vectors are plain Base64, so they go through the same escaping that the encrypt
        // result already carries.
        EXPECT_EQ(*secret, DesHelper::encodeString(c.base64)) << c.text.toStdString();
    }
}

TEST(DesHelperTest, TelephoneGivesTwoBlocksSentWithEscapedPadding)
{
    // An 11-digit number pads to 16 bytes, which is two blocks. Its 24-character Base64 ends in
    // "==" and is returned escaped as "%3D%3D"; a "+" likewise becomes "%2B".
    const auto secret = DesHelper::encryptUseDES("13912345678", kKey);
    ASSERT_TRUE(secret.has_value());
    EXPECT_TRUE(secret->endsWith("%3D%3D"));
    EXPECT_FALSE(secret->contains('='));
    EXPECT_EQ(QByteArray::fromBase64(QUrl::fromPercentEncoding(secret->toLatin1()).toLatin1()).size(), 16);
    EXPECT_EQ(*DesHelper::encryptUseDES("13812345678", kKey), "lE2ka8%2Btb3vtQXTM4ZEpdQ%3D%3D");
}

TEST(DesHelperTest, RoundTripAndBufferLimit)
{
    // 1023 ASCII bytes pad to 1024, the largest output accepted. The empty QString round-trips to
    // an empty result.
    for (const QString& text : {QString("13812345678"), QString::fromUtf8("用户名 with spaces"),
                                QString(1023, 'a'), QString()}) {
        const auto secret = DesHelper::encryptUseDES(text, kKey);
        ASSERT_TRUE(secret.has_value()) << text.size();
        const auto plain = DesHelper::decryptUseDES(DesHelper::decodeString(*secret), kKey);
        ASSERT_TRUE(plain.has_value()) << text.size();
        EXPECT_EQ(*plain, text);
    }
    // 1024 bytes would need 1032 bytes of output.
    EXPECT_FALSE(DesHelper::encryptUseDES(QString(1024, 'a'), kKey).has_value());
    // Each of these characters is three UTF-8 bytes: 342 × 3 = 1026, which pads to 1032 and is
    // refused, as in the ASCII case above.
    EXPECT_FALSE(DesHelper::encryptUseDES(QString(342, QChar(0x4E2D)), kKey).has_value()); // 1026 UTF-8 bytes
}

TEST(DesHelperTest, DecryptRefusesWhatItCannotRead)
{
    const QList<QString> bad = {
        "not base64 !!",
        "",
        "AAAA",                     // 3 bytes: not whole blocks
        "lE2ka8+tb3vtQXTM4ZEpdQ==", // right data, wrong key below
    };
    // The first three inputs fail before any block is decrypted: unreadable Base64, nothing to
    // decrypt, or a length that is not a multiple of 8.
    for (const QString& text : bad.mid(0, 3))
        EXPECT_FALSE(DesHelper::decryptUseDES(text, kKey).has_value()) << text.toStdString();
    const auto wrongKey = DesHelper::decryptUseDES(bad.at(3), "00000000");
    // A wrong key may either fail or produce other text, so only the absence of the original text
    // is required.
    EXPECT_NE(wrongKey.value_or(QString()), "13812345678");
    EXPECT_EQ(DesHelper::decryptUseDES(bad.at(3), kKey).value_or(QString()), "13812345678");
}

TEST(DesHelperTest, EncodeStringEscapesReservedCharacters)
{
    struct Case {
        QString in;
        QString out;
    };
    // Only letters, digits and "-._~" pass unchanged. Every other byte, including each UTF-8 byte
    // of a non-ASCII character, becomes "%" plus two upper-case hex digits, and decodeString
    // reverses it exactly.
    const QList<Case> cases = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"a b\"<>", "a%20b%22%3C%3E"},
        {QString::fromUtf8("中"), "%E4%B8%AD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesHelper::encodeString(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(DesHelper::decodeString(c.out), c.in) << c.out.toStdString();
    }
}

TEST(DesHelperTest, HexHelpers)
{
    EXPECT_EQ(DesHelper::stringWithHexBytes2(QByteArray("\x00\x1f\xab\xff", 4)), "001FABFF");
    EXPECT_EQ(DesHelper::parseHexToByteArray("001FABFF"), QByteArray("\x00\x1f\xab\xff", 4));
    // A trailing odd hex digit has no partner and is dropped, so three digits give one byte.
    EXPECT_EQ(DesHelper::parseHexToByteArray("ABC"), QByteArray("\xab", 1)); // half as many bytes
}

} // namespace
