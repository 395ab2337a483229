// Amounts as screens show them, and replies whose numbers a double cannot
// hold.
#include "core/helpers/Money.h"
#include "core/network/Json.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

TEST(Money, ShowsFiniteAmountsAndTakesTheRestAsMissing)
{
    struct Case {
        const char* name;
        QJsonValue value;
        QString shown; // null: shown as the screen shows a missing amount
    };
    const QString tenTo400 = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    const QList<Case> cases = {
        {"decimal text as sent", "85.00", "85.00"},
        {"whole number", 85, "85"},
        {"fraction", 8.5, "8.5"},
        {"spaces around", " 12.50 ", "12.50"},
        {"negative", "-3.5", "-3.5"},
        {"zero", 0, "0"},
        // A zero owes nothing: "-0元" read as a debt on the order detail.
        {"negative zero as text", "-0", "0"},
        {"negative zero with cents", "-0.00", "0.00"},
        {"negative zero as a number", -0.0, "0"},
        {"the largest shown", 1e12, "1000000000000"},
        {"missing", QJsonValue(QJsonValue::Undefined), QString()},
        {"null", QJsonValue(QJsonValue::Null), QString()},
        {"empty text", "", QString()},
        {"Infinity", "Infinity", QString()},
        {"NaN", "NaN", QString()},
        {"1e308 as text", "1e308", QString()},
        {"1e308 as a number", 1e308, QString()},
        {"hexadecimal", "0x1A", QString()},
        // -2^63 printed as "-9223372036854776000折" where a discount was shown.
        {"-2^63 as a number", -9223372036854775808.0, QString()},
        {"-2^63 as text", "-9223372036854775808", QString()},
        // What Json::parse makes of a literal a double cannot hold.
        {"10^400 as text", tenTo400, QString()},
        {"a unit after the figure", "12元", QString()},
        {"a megabyte of digits", QString(1 << 20, QLatin1Char('9')), QString()},
        {"true", true, QString()},
        {"an object", QJsonObject{{"a", 1}}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Money::text(c.value), c.shown);
        // A screen that shows "0" for a missing amount shows it here too.
        EXPECT_EQ(Money::text(c.value, QStringLiteral("0")), c.shown.isNull() ? QStringLiteral("0") : c.shown);
    }
}

TEST(JsonParse, ANumberTooLargeForADoubleDoesNotCostTheReply)
{
    const QByteArray tenTo400 = "1" + QByteArray(400, '0');
    struct Case {
        const char* name;
        QByteArray body;
        QString path;     // "key" or "key/index" of the value checked
        QJsonValue value; // what it reads as
    };
    const QList<Case> cases = {
        {"exponent", R"({"status":1,"amount":1e400,"name":"x"})", "name", "x"},
        {"exponent kept as text", R"({"status":1,"amount":1e400})", "amount", "1e400"},
        {"digits", "{\"amount\":" + tenTo400 + ",\"id\":7}", "id", 7},
        {"negative in an array", R"({"list":[1,-1e999,3]})", "list/2", 3},
        {"negative kept as text", R"({"list":[1,-1e999,3]})", "list/1", "-1e999"},
        // Inside a string nothing changes, escaped quotes included.
        {"in a string", R"({"s":"\"1e999","n":1e999})", "s", "\"1e999"},
        {"ordinary numbers stay numbers", R"({"a":1e300,"b":-2.5,"c":1e400})", "b", -2.5},
        // Qt refuses one too small to be told from 0 as well.
        {"underflow", R"({"a":1e-400,"b":2})", "a", "1e-400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonParseError error{};
        const QJsonDocument document = Json::parse(c.body, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
        const QStringList steps = c.path.split('/');
        QJsonValue value = Json::at(document.object(), steps.at(0));
        if (steps.size() > 1)
            value = Json::at(value, steps.at(1).toInt());
        EXPECT_EQ(value, c.value);
    }
    // What is broken otherwise stays broken.
    QJsonParseError error{};
    Json::parse(R"({"a":1e400,)", &error);
    EXPECT_NE(error.error, QJsonParseError::NoError);
    Json::parse(R"({"a":0x1A})", &error);
    EXPECT_NE(error.error, QJsonParseError::NoError);
}

namespace {

// Switches the C library's numbers to a decimal comma while it lives,
// building such a locale in a folder of its own when none is installed.
class DecimalComma {
public:
    DecimalComma()
    {
        m_before = setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (use(name))
                return;
        if (!m_folder.isValid())
            return;
        QProcess build;
        build.start(QStringLiteral("localedef"), {"-i", "de_DE", "-f", "UTF-8", m_folder.filePath("de_DE.UTF-8")});
        if (!build.waitForFinished(60000) || !QFileInfo::exists(m_folder.filePath("de_DE.UTF-8")))
            return;
        qputenv("LOCPATH", QFile::encodeName(m_folder.path()));
        m_path = true;
        use("de_DE.UTF-8");
    }
    ~DecimalComma()
    {
        setlocale(LC_NUMERIC, m_before.c_str());
        if (m_path)
            qunsetenv("LOCPATH");
    }
    bool active() const { return m_active; }

private:
    bool use(const char* name)
    {
        m_active = setlocale(LC_NUMERIC, name) && std::string(localeconv()->decimal_point) == ",";
        return m_active;
    }
    std::string m_before;
    QTemporaryDir m_folder;
    bool m_path = false;
    bool m_active = false;
};

} // namespace

// Under a decimal comma the C library stopped at the point of "1.5e400" and
// read 1: the literal stayed a number and the whole reply was refused.
TEST(JsonParse, ANumberPastADoubleIsFoundWhateverTheLocale)
{
    DecimalComma comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    struct Case {
        const char* name;
        QByteArray body;
        QString key;
        QJsonValue value;
    };
    const QList<Case> cases = {
        {"a fraction and an exponent", R"({"a":1.5e400,"b":2})", "a", "1.5e400"},
        {"the rest of the reply", R"({"a":1.5e400,"b":2.5})", "b", 2.5},
        {"too small to tell from 0", R"({"a":2.5e-400,"b":2})", "a", "2.5e-400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonParseError error{};
        const QJsonDocument document = Json::parse(c.body, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
        EXPECT_EQ(document.object().value(c.key), c.value);
    }
}
