/*
 * Tests the cache-size and cache-clearing helpers of FileHelper and the resize and save helpers of
 * ImageHelpers, inside the AppTest fixture's home folder. The FileHelper fixture installs
 * image-cache hooks that count their calls and report a fixed 2.5 MB. That makes folderSize
 * checkable as the caches folder's own size plus what the size hook answers. TearDown removes the
 * hooks so later tests see none.
 */
#include "support/TestSupport.h"

#include "core/helpers/FileHelper.h"
#include "core/helpers/ImageHelpers.h"
#include "platform/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

using testsupport::AppTest;

namespace {

class FileHelperTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The lambdas capture this, so they must be removed in TearDown before the fixture is
        // destroyed.
        FileHelper::setImageCacheHooks([this] { ++sizeAsked; return 2.5; }, [this] { ++cleaned; });
    }
    void TearDown() override
    {
        FileHelper::setImageCacheHooks({}, {});
        AppTest::TearDown();
    }
    static void writeFile(const QString& path, qint64 bytes)
    {
        // Creates any missing parent folders first, so files can be placed deep inside caches even
        // after the folder has been removed.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
    int sizeAsked = 0;
    int cleaned = 0;
};

TEST_F(FileHelperTest, MissingCachesFolderIsZeroWithoutAskingImageCache)
{
    QDir(FileHelper::getCachesPath()).removeRecursively();
    EXPECT_EQ(FileHelper::getCachesPath(), Config::instance().cachesPath());
    EXPECT_TRUE(FileHelper::getCachesPath().startsWith(home()));
    // With no caches folder the result is 0 and the size hook is never asked, so the image cache
    // only adds to a folder that exists.
    EXPECT_EQ(FileHelper::folderSize(), 0.0);
    EXPECT_EQ(sizeAsked, 0);
    EXPECT_EQ(FileHelper::fileSizeAtPath(home() + "/nothing-here"), 0.0);
}

TEST_F(FileHelperTest, SizeCountsDeepContentsPlusImageCacheAndClearEmptiesFolder)
{
    const QString caches = FileHelper::getCachesPath();
    writeFile(caches + "/a.bin", 1024 * 1024);
    writeFile(caches + "/deep/er/b.bin", 512 * 1024);
    writeFile(caches + "/.hidden", 256 * 1024);
    EXPECT_DOUBLE_EQ(FileHelper::fileSizeAtPath(caches + "/deep/er/b.bin"), 0.5);

    // Folder entries add a few KB of their own.
    EXPECT_NEAR(FileHelper::folderSize(), 1.75 + 2.5, 0.05);
    // The size hook is asked once per folderSize call. The total above is 1 + 0.5 + 0.25 MB for
    // the three files, with the hidden one counted, plus 2.5 from the hook.
    EXPECT_EQ(sizeAsked, 1);

    writeFile(home() + "/outside/keep.bin", 10);
    // The link inside caches points to a folder outside it. This checks that clearing removes the
    // link itself and leaves the target's files alone.
    ASSERT_TRUE(QFile::link(home() + "/outside", caches + "/link"));
    FileHelper::clearCache();
    EXPECT_EQ(cleaned, 1);
    // Clearing empties the folder but keeps it. The empty folder then adds nothing, leaving
    // exactly the hook's 2.5.
    EXPECT_TRUE(QDir(caches).exists());
    EXPECT_TRUE(QDir(caches).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QFile::exists(home() + "/outside/keep.bin")); // links are not followed
    EXPECT_NEAR(FileHelper::folderSize(), 2.5, 1e-9);
}

TEST_F(FileHelperTest, ClearWithoutHooksOrFolderIsHarmless)
{
    FileHelper::setImageCacheHooks({}, {});
    QDir(FileHelper::getCachesPath()).removeRecursively();
    // Clearing with neither hooks nor a folder must not fail. writeFile rebuilds the folder
    // afterwards, and size counting works again.
    FileHelper::clearCache();
    writeFile(FileHelper::getCachesPath() + "/a", 1024);
    EXPECT_GT(FileHelper::folderSize(), 0.0);
}

class ImageHelpersTest : public AppTest {};

TEST_F(ImageHelpersTest, CompressKeepsAspectRatioFromWidth)
{
    struct Case {
        QSize in;
        QSizeF asked;
        QSize out;
    };
    // The output width is the asked width and the height follows the source ratio; the asked
    // height is ignored. For example, 1200×900 at width 300 gives 300 × 900 / 1200 = 225.
    const QList<Case> cases = {
        {{1200, 900}, {300, 300}, {300, 225}},
        {{1200, 900}, {300, 0}, {300, 225}},
        {{900, 1200}, {300, 10}, {300, 400}},
        {{100, 50}, {400, 400}, {400, 200}}, // scales up too
    };
    for (const Case& c : cases) {
        QImage image(c.in, QImage::Format_ARGB32);
        image.fill(Qt::red);
        EXPECT_EQ(ImageHelpers::compressImage(image, c.asked).size(), c.out) << c.in.width() << "x" << c.in.height();
    }
    EXPECT_TRUE(ImageHelpers::compressImage(QImage(), {300, 300}).isNull());
    // A zero asked width yields a null image rather than a zero-sized one.
    EXPECT_TRUE(ImageHelpers::compressImage(QImage(10, 10, QImage::Format_RGB32), {0, 300}).isNull());
}

TEST_F(ImageHelpersTest, SaveWritesPngIntoDocuments)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // With no name given, the file is "tmp.png" in the documents folder. QImageReader confirms the
    // content is PNG, not only the suffix.
    const QString path = ImageHelpers::saveImage(image);
    EXPECT_EQ(path, Config::instance().documentsPath() + "/tmp.png");
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(40, 30));

    image.fill(Qt::green);
    const QString named = ImageHelpers::saveImage(image, "avatar");
    EXPECT_EQ(named, Config::instance().documentsPath() + "/avatar.png");
    // Saving again under another name writes the new pixels, as the green first pixel shows.
    EXPECT_EQ(QImage(named).pixelColor(0, 0), QColor(Qt::green));

    // A null image gives an empty path instead of a file.
    EXPECT_TRUE(ImageHelpers::saveImage(QImage(), "empty").isEmpty());
    EXPECT_FALSE(QFile::exists(Config::instance().documentsPath() + "/empty.jpeg"));
}

} // namespace
