// Local files through the image loader: the avatar picked a moment ago is
// shown from its saved file before any upload.
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>

namespace {

class LocalImageTest : public testsupport::AppTest {
protected:
    static RemoteImageLoader& loader() { return RemoteImageLoader::instance(); }
    bool idle() { return testsupport::waitUntil([] { return loader().pendingCount() == 0; }); }

    QString write(const QString& name, const QSize& size, const QColor& color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = QDir(home()).filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
};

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
        const QString path = write(QStringLiteral("tmp.png"), QSize(10, 10), Qt::red);
        const QUrl url = c.asFileUrl ? QUrl::fromLocalFile(path) : QUrl(path);
        ImageView view;
        bool ok = false;
        loader().setImageWithURL(&view, url, QPixmap(), [&](const QPixmap&, bool success) { ok = success; });
        ASSERT_TRUE(idle());
        EXPECT_TRUE(ok);
        EXPECT_EQ(centre(view.image()), QColor(Qt::red));

        // A new pick saved under the same name must show, not the old one.
        write(QStringLiteral("tmp.png"), QSize(10, 10), Qt::green);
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
    bool ok = true;
    loader().setImageWithURL(&view, QUrl(QDir(home()).filePath(QStringLiteral("gone.png"))), placeholder,
                             [&](const QPixmap&, bool success) {
                                 called = true;
                                 ok = success;
                             });
    ASSERT_TRUE(idle());
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    EXPECT_EQ(centre(view.image()), QColor(Qt::blue));
}
