/*
 * Checks that every 400 hotline number written in the bundled demo*.json pages equals the app's
 * default customer-service phone, and that at least one page still names one.
 */
#include "DemoShop.h"
#include "core/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Every page of the demo shop (about, help, agreement, DOD) that names a
// 400 customer-service number names the one the me tab calls.
TEST(DemoTexts, CustomerServiceNumberIsTheAppsOwn)
{
    // Defaults are registered first so the phone is read from them; an empty value stops the test.
    AppSettings::registerDefaults();
    const QString phone = AppSettings::value(AppSettings::CustomerServicePhone);
    ASSERT_FALSE(phone.isEmpty());

    const QDir data = QFileInfo(shopserver::DemoShop::bundledDataFile()).dir();
    const QStringList files = data.entryList({QStringLiteral("demo*.json")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << data.path().toStdString();
    // Only numbers written as 400-, three digits, a dash and four digits are matched.
    const QRegularExpression hotline(QStringLiteral(R"(400-\d{3}-\d{4})"));
    int seen = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // `seen` grows once per match across all files, so the check below fails only if no file
        // names any number.
        for (auto it = hotline.globalMatch(text); it.hasNext(); ++seen)
            EXPECT_EQ(it.next().captured().toStdString(), phone.toStdString());
    }
    EXPECT_GT(seen, 0) << "no page names the number any more";
}

} // namespace
