// Local files through the image loader: the avatar picked a moment ago is
// shown from its saved file before any upload.
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// Fixture for loading local files through the shared RemoteImageLoader. Each test writes its
// images under home() and then waits until the loader has nothing pending before it looks at the
// view.
class LocalImageTest : public testsupport::AppTest {
protected:
    // Every call returns the same singleton, so pending work and anything the loader keeps can
    // carry from one case of a test into the next.
    static RemoteImageLoader& loader() { return RemoteImageLoader::instance(); }
    // This returns false if the pending count does not reach zero within waitUntil's default
    // limit. Callers ASSERT on it, so a stuck load stops the case instead of letting it check a
    // view that was never updated.
    bool idle() { return testsupport::waitUntil([] { return loader().pendingCount() == 0; }); }

    // Writes a solid-colour PNG of the given size into home() and returns its path. A failed save
    // is recorded as a test failure, but the path is still returned.
    QString write(const QString& name, const QSize& size, const QColor& color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = QDir(home()).filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
};

// Samples the middle pixel, (5, 5) for a 10x10 image, so that any effect at the edges does not
// decide the result.
QColor centre(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST_F(LocalImageTest, PlainPathsAndFileUrlsAreReadAfreshEachTime)
{
    struct Case {
        const char* name;
        bool asFileUrl;
    };
    const Case cases[] = {{"PlainPath", false}, {"FileUrl", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write the same tmp.png, so the green file left by the first case is
        // overwritten with red before the second case loads it.
        const QString path = write(QStringLiteral("tmp.png"), QSize(10, 10), Qt::red);
        // QUrl(path) gives a URL with no scheme, while fromLocalFile gives a file URL; the same
        // path has to load either way.
        const QUrl url = c.asFileUrl ? QUrl::fromLocalFile(path) : QUrl(path);
        ImageView view;
        bool ok = false;
        loader().setImageWithURL(&view, url, QPixmap(), [&](const QPixmap&, bool success) { ok = success; });
        ASSERT_TRUE(idle());
        EXPECT_TRUE(ok);
        EXPECT_EQ(centre(view.image()), QColor(Qt::red));

        // A new pick saved under the same name must show, not the old one.
        write(QStringLiteral("tmp.png"), QSize(10, 10), Qt::green);
        // This call has no placeholder and no callback, so only the view's image tells whether the
        // rewritten file was read again or an earlier red result was reused.
        loader().setImageWithURL(&view, url);
        ASSERT_TRUE(idle());
        EXPECT_EQ(centre(view.image()), QColor(Qt::green));
    }
}

TEST_F(LocalImageTest, MissingFileKeepsThePlaceholder)
{
    ImageView view;
    QPixmap placeholder(4, 4);
    placeholder.fill(Qt::blue);
    bool called = false;
    // ok starts true, so EXPECT_FALSE passes only if the callback really reported failure; called
    // separately proves that the callback ran at all.
    bool ok = true;
    loader().setImageWithURL(&view, QUrl(QDir(home()).filePath(QStringLiteral("gone.png"))), placeholder,
                             [&](const QPixmap&, bool success) {
                                 called = true;
                                 ok = success;
                             });
    ASSERT_TRUE(idle());
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    // After the failure the 4x4 blue placeholder stays in the view, and its centre pixel (2, 2) is
    // blue.
    EXPECT_EQ(centre(view.image()), QColor(Qt::blue));
}

// Pictures are told apart by their content, whatever the file is called, and
// keep their see-through pixels while opaque ones come out opaque.
TEST_F(LocalImageTest, EachFormatIsReadAndKeepsItsTransparency)
{
    struct Case {
        const char* name;
        const char* file;
        const char* format;
        QColor colour;
        bool seeThrough;
    };
    // An alpha of 128 is about half, and it only survives because the image is built as ARGB32.
    const QColor halfRed(255, 0, 0, 128);
    const Case cases[] = {
        {"OpaquePng", "a.png", "PNG", Qt::red, false},
        {"HalfTransparentPng", "b.png", "PNG", halfRed, true},
        {"Jpeg", "c.jpg", "JPEG", Qt::blue, false},
        {"Gif", "d.gif", "GIF", Qt::green, false},
        {"Bmp", "e.bmp", "BMP", Qt::yellow, false},
        {"PngNamedJpg", "f.jpg", "PNG", Qt::cyan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The image is built for every case, but the GIF case below writes its own bytes and does
        // not use it.
        QImage image(QSize(12, 12), QImage::Format_ARGB32);
        image.fill(c.colour);
        const QString path = QDir(home()).filePath(QString::fromLatin1(c.file));
        if (QByteArray(c.format) == "GIF") {
            // Qt writes no GIF: a one-pixel green one.
            static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\xff\x00\x00\x00\x00"
                                      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;";
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // sizeof minus one leaves out the string literal's terminating NUL.
            file.write(gif, sizeof(gif) - 1);
        } else {
            ASSERT_TRUE(image.save(path, c.format));
        }
        ImageView view;
        bool ok = false;
        loader().setImageWithURL(&view, QUrl::fromLocalFile(path), QPixmap(),
                                 [&](const QPixmap&, bool success) { ok = success; });
        ASSERT_TRUE(idle());
        ASSERT_TRUE(ok);
        // Of these cases, only the half-transparent PNG is expected to come back with an alpha
        // channel.
        EXPECT_EQ(view.image().hasAlphaChannel(), c.seeThrough);
        const QColor shown = centre(view.image());
        // A tolerance of 8 per colour channel leaves room for JPEG's lossy compression. Alpha is
        // held to within 2.
        EXPECT_NEAR(shown.red(), c.colour.red(), 8);
        EXPECT_NEAR(shown.green(), c.colour.green(), 8);
        EXPECT_NEAR(shown.blue(), c.colour.blue(), 8);
        EXPECT_NEAR(shown.alpha(), c.colour.alpha(), 2);
    }
}
