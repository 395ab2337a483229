// The source folders stand in floors, and an include may only reach down
// (or within its own folder): platform, then common, then core, then the
// three subsystems side by side (none includes another), then the app that
// composes them. A subsystem opens another's screen through core's makers.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QHash<QString, int> kFloor{
    {QStringLiteral("platform"), 0}, {QStringLiteral("common"), 1},  {QStringLiteral("core"), 2},
    {QStringLiteral("account"), 3},  {QStringLiteral("stores"), 3},  {QStringLiteral("personal"), 3},
    {QStringLiteral("app"), 4},
};

// "core" for ".../src/core/network/Json.h"; empty outside the floors.
QString folderOf(const QString& relative)
{
    const QString first = relative.section(QLatin1Char('/'), 0, 0);
    return kFloor.contains(first) ? first : QString();
}

// Every include of src that reaches sideways or up, as "file: line".
QStringList wrongIncludes(const QString& sourceRoot)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    QStringList wrong;
    QDirIterator files(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString from = folderOf(path.mid(sourceRoot.size() + 1));
        if (from.isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            const QRegularExpressionMatch match = include.match(line);
            const QString to = match.hasMatch() ? folderOf(match.captured(1)) : QString();
            if (to.isEmpty() || to == from)
                continue;
            if (kFloor.value(to) >= kFloor.value(from))
                wrong << path.mid(sourceRoot.size() + 1) + QStringLiteral(": ") + line;
        }
    }
    return wrong;
}

} // namespace

TEST(LayeringTest, IncludesOnlyReachDown)
{
    const QString root = QStringLiteral(HEYUEFANG_SOURCE_DIR "/src");
    ASSERT_TRUE(QFile::exists(root + QStringLiteral("/platform"))) << root.toStdString();
    const QStringList wrong = wrongIncludes(root);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// The check itself: a small tree with one include of each kind.
TEST(LayeringTest, TheCheckTellsUpFromDown)
{
    const QString root = QStringLiteral(HEYUEFANG_SOURCE_DIR "/tests/core/layering");
    ASSERT_TRUE(QFile::exists(root));
    QStringList wrong = wrongIncludes(root);
    wrong.sort();
    EXPECT_EQ(wrong, (QStringList{
                         QStringLiteral("common/Up.h: #include \"core/Down.h\""),
                         QStringLiteral("platform/Up.h: #include \"common/Thing.h\""),
                         QStringLiteral("stores/Side.h: #include \"personal/Thing.h\""),
                     }));
}
