// Vector icons kept between runs: a later run (a fresh store on the same
// folder) gets the same pixels without drawing, anything that changes the
// picture draws afresh, and a damaged or unwritable store only costs a
// drawing.
#include "platform/ui/IconStore.h"
#include "platform/ui/Images.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPixmapCache>

namespace {

// Shapes with soft edges and see-through parts, so that antialiasing,
// transparency and scaling all show in the pixels.
const QByteArray kRing = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='12' viewBox='0 0 20 12'>"
                         "<circle cx='6' cy='6' r='5' fill='none' stroke='#f64140' stroke-width='1.5'/>"
                         "<rect x='12' y='2' width='7' height='8' fill='#2080f0' fill-opacity='0.5'/></svg>";
const QByteArray kRingRecoloured = QByteArray(kRing).replace("#f64140", "#30a050");
const QByteArray kDot = "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'>"
                        "<circle cx='4.5' cy='4.5' r='4' fill='#333'/></svg>";

// Every path is built under home(): folder() is where each store is opened, and storeFile() is the
// file inside it that the damage test reads and rewrites directly, so that test depends on the
// store keeping its pictures in icons.store there.
class IconStoreTest : public testsupport::AppTest {
protected:
    QString folder() const { return home() + "/caches"; }
    QString storeFile() const { return folder() + "/icons.store"; }

    // Creates the svg folder if needed and truncates any earlier file, so writing again under the
    // same name replaces the picture at the same path. The QFile closes when it leaves scope, so
    // the content is on disk before the caller uses the returned path.
    QString writeSvg(const QString& name, const QByteArray& content)
    {
        const QString path = home() + "/svg/" + name;
        QDir().mkpath(home() + "/svg");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // Lets the write that follows a drawing come, and waits for it.
    void letWrite(IconStore& store)
    {
        // Moving the clock by exactly the delay lets the write scheduled after a drawing fire;
        // waitForWrites then returns only once that write is done.
        clock().advance(IconStore::kWriteDelaySeconds);
        store.waitForWrites();
    }
};

// An ASSERT here ends only this helper, so a null image skips the other checks without ending the
// test. The device pixel ratio is compared on its own line alongside format, size and pixels.
void expectSamePicture(const QImage& got, const QImage& expected)
{
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(got.devicePixelRatio(), expected.devicePixelRatio());
    EXPECT_TRUE(got == expected);
}

} // namespace

TEST_F(IconStoreTest, ALaterRunGetsTheSamePixelsUndrawnUnlessThePictureChanged)
{
    struct Request {
        QSize size;
        qreal factor;
        qreal ratio;
    };
    struct Case {
        const char* name;
        QByteArray laterSvg;
        Request later;
        bool drawsAgain;
    };
    // The first run's request is 30 by 18 points at factor 1 and ratio 2, which gives the 60 by 36
    // pixels checked below.
    const Request first{QSize(30, 18), 1, 2};
    const Case cases[] = {
        {"same picture", kRing, first, false},
        {"changed SVG", kRingRecoloured, first, true},
        {"other size", kRing, {QSize(40, 24), 1, 2}, true},
        {"other ratio", kRing, {QSize(30, 18), 1, 1.5}, true},
        // The natural size times a factor is a request of its own.
        {"natural size", kRing, {QSize(), 1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so the later store can find only what this case's
        // first run wrote.
        QDir(folder()).removeRecursively();
        const QString path = writeSvg("ring.svg", kRing);
        QImage drawn;
        {
            // The first run lives in a block, so it is destroyed before the later store opens the
            // same folder.
            IconStore run(folder());
            drawn = run.image(path, first.size, first.factor, first.ratio);
            expectSamePicture(drawn, IconStore::draw(path, first.size, first.factor, first.ratio));
            EXPECT_EQ(drawn.size(), QSize(60, 36));
            // Asked again in the same run: kept, not drawn.
            expectSamePicture(run.image(path, first.size, first.factor, first.ratio), drawn);
            EXPECT_EQ(run.drawCount(), 1);
            // Written a while after the drawing, not at once.
            clock().advance(IconStore::kWriteDelaySeconds - 0.5);
            run.waitForWrites();
            EXPECT_FALSE(QFile::exists(run.filePath()));
            letWrite(run);
            EXPECT_TRUE(QFile::exists(run.filePath()));
        }

        // For the same picture the file is rewritten with unchanged content; for the changed SVG
        // only the stroke colour differs.
        writeSvg("ring.svg", c.laterSvg);
        IconStore later(folder());
        const QImage got = later.image(path, c.later.size, c.later.factor, c.later.ratio);
        // drawCount counts this instance's drawings, so 0 means the pixels came from the file.
        EXPECT_EQ(later.drawCount(), c.drawsAgain ? 1 : 0);
        // Read or drawn, the result must equal a fresh drawing of the later request.
        expectSamePicture(got, IconStore::draw(path, c.later.size, c.later.factor, c.later.ratio));
        if (!c.drawsAgain)
            expectSamePicture(got, drawn);
    }
}

TEST_F(IconStoreTest, ResourcesAndNaturalSizesAreKeptToo)
{
    const QString nav = QStringLiteral(":/images/nav_back.svg");
    const QString dot = writeSvg("dot.svg", kDot);
    QImage navDrawn, dotDrawn;
    {
        IconStore run(folder());
        navDrawn = run.image(nav, QSize(), 1, 1);
        dotDrawn = run.image(dot, QSize(), 0.5, 3);
        EXPECT_EQ(dotDrawn.size(), QSize(15, 15)); // 9 × 0.5 = 4.5 points, rounded, at 3 pixels a point
        letWrite(run);
    }
    IconStore later(folder());
    expectSamePicture(later.image(nav, QSize(), 1, 1), navDrawn);
    expectSamePicture(later.image(dot, QSize(), 0.5, 3), dotDrawn);
    EXPECT_EQ(later.drawCount(), 0);
    // Other factors are other pictures.
    EXPECT_EQ(later.image(dot, QSize(), 2, 3).size(), QSize(54, 54));
    EXPECT_EQ(later.drawCount(), 1);
}

TEST_F(IconStoreTest, ADamagedStoreIsDrawnAfreshAndReplaced)
{
    struct Case {
        const char* name;
        // Takes the whole written file and returns the bytes put back in its place.
        std::function<QByteArray(const QByteArray&)> damage;
    };
    const Case cases[] = {
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"cut inside the pixels", [](const QByteArray& whole) { return whole.left(whole.size() - 7); }},
        {"cut inside the index", [](const QByteArray& whole) { return whole.left(30); }},
        {"garbage", [](const QByteArray& whole) { return QByteArray(whole.size(), '\x5a'); }},
        {"another format version",
         [](const QByteArray& whole) {
             QByteArray other = whole;
             // Raises one byte at offset 4 by one and keeps the length, so the file differs from
             // the written one only there.
             other[4] = char(other[4] + 1);
             return other;
         }},
        // A record whose pixels would lie past the end of the file.
        {"pixels out of bounds",
         [](const QByteArray& whole) {
             QByteArray other = whole;
             // Sets the byte at offset 32 and keeps the file's length.
             other[16 + 16] = char(0x7f); // the first picture's width
             return other;
         }},
    };
    const QString path = writeSvg("ring.svg", kRing);
    // In each case a fresh folder gets one drawing written, the file is damaged, a store over it
    // must still give the same picture by drawing once and writing again, and the next store must
    // draw nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        QImage drawn;
        {
            IconStore run(folder());
            drawn = run.image(path, QSize(20, 12), 1, 2);
            letWrite(run);
        }
        QFile file(storeFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file is read whole and closed before being reopened truncated, so the damaged bytes
        // replace the old content rather than follow it.
        const QByteArray damaged = c.damage(file.readAll());
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();

        IconStore afterDamage(folder());
        expectSamePicture(afterDamage.image(path, QSize(20, 12), 1, 2), drawn);
        EXPECT_EQ(afterDamage.drawCount(), 1);
        // This write must replace the damaged file, since the next store finds the picture
        // undrawn.
        letWrite(afterDamage);

        IconStore afterReplacing(folder());
        expectSamePicture(afterReplacing.image(path, QSize(20, 12), 1, 2), drawn);
        EXPECT_EQ(afterReplacing.drawCount(), 0);
    }
}

TEST_F(IconStoreTest, TwoInstancesKeepEachOthersIcons)
{
    const QString ring = writeSvg("ring.svg", kRing);
    const QString dot = writeSvg("dot.svg", kDot);
    IconStore one(folder());
    IconStore two(folder());
    const QImage ringDrawn = one.image(ring, QSize(20, 12), 1, 1);
    const QImage dotDrawn = two.image(dot, QSize(9, 9), 1, 1);
    // Both write; the second finds the first's file and keeps its icon.
    letWrite(one);
    two.waitForWrites();

    IconStore later(folder());
    expectSamePicture(later.image(ring, QSize(20, 12), 1, 1), ringDrawn);
    expectSamePicture(later.image(dot, QSize(9, 9), 1, 1), dotDrawn);
    EXPECT_EQ(later.drawCount(), 0);
}

TEST_F(IconStoreTest, AFailedWriteOrAnUnreadablePictureCostsOnlyADrawing)
{
    const QString ring = writeSvg("ring.svg", kRing);
    // The store's folder cannot be made: a file stands where its parent goes.
    QFile blocker(home() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = home() + "/blocker/caches";
    {
        IconStore run(unwritable);
        const QImage drawn = run.image(ring, QSize(20, 12), 1, 1);
        expectSamePicture(drawn, IconStore::draw(ring, QSize(20, 12), 1, 1));
        letWrite(run);
        EXPECT_FALSE(QFile::exists(run.filePath()));
        // The failed write does not drop the picture from memory: asking again does not draw.
        expectSamePicture(run.image(ring, QSize(20, 12), 1, 1), drawn);
        EXPECT_EQ(run.drawCount(), 1);
    }
    // With nothing on disk the later run draws again, yet still gives a picture.
    IconStore later(unwritable);
    EXPECT_FALSE(later.image(ring, QSize(20, 12), 1, 1).isNull());
    EXPECT_EQ(later.drawCount(), 1);

    // Not an SVG, or no file at all: no picture, nothing kept or written.
    IconStore store(folder());
    const QString notSvg = writeSvg("broken.svg", "<svg width='10' height='10'><circle");
    EXPECT_TRUE(store.image(notSvg, QSize(10, 10), 1, 1).isNull());
    EXPECT_TRUE(store.image(home() + "/svg/none.svg", QSize(10, 10), 1, 1).isNull());
    // A broken SVG gives no picture at its natural size either.
    EXPECT_TRUE(store.image(notSvg, QSize(), 1, 1).isNull());
    // With nothing drawn there is nothing to write, so even a flush leaves no file.
    store.flush();
    EXPECT_FALSE(QFile::exists(store.filePath()));
}

TEST_F(IconStoreTest, LeavingWritesWhatIsWaiting)
{
    const QString ring = writeSvg("ring.svg", kRing);
    {
        IconStore run(folder());
        run.image(ring, QSize(20, 12), 1, 1);
        // flush writes at once without moving the clock, and no delayed write stays scheduled
        // after it.
        run.flush();
        EXPECT_TRUE(QFile::exists(run.filePath()));
        EXPECT_EQ(clock().pendingCount(), 0);
    }
    IconStore later(folder());
    later.image(ring, QSize(20, 12), 1, 1);
    EXPECT_EQ(later.drawCount(), 0);
}

TEST_F(IconStoreTest, NamedPicturesComeThroughTheInstalledStore)
{
    struct Case {
        const char* name;
        QSize size;
        qreal factor; // 0: Images::named
    };
    const Case cases[] = {{"named at a size", QSize(26, 42), 0},
                          {"named at its natural size", QSize(), 0},
                          {"scaled", QSize(), 1.5}};
    // A factor above 0 asks Images::scaled; 0 asks Images::named at the case's size.
    const auto picture = [](const Case& c) {
        return c.factor > 0 ? Images::scaled("nav_back", c.factor) : Images::named("nav_back", c.size);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the pixmap cache makes Images make the picture again instead of handing back
        // one kept from an earlier case.
        QPixmapCache::clear();
        const QImage unstored = picture(c).toImage();
        {
            IconStore run(folder());
            Images::setIconStore(&run);
            // The unstored picture just filled the cache, so it is cleared again to make this
            // request reach the installed store.
            QPixmapCache::clear();
            expectSamePicture(picture(c).toImage(), unstored);
            EXPECT_EQ(run.drawCount(), 1);
            run.flush();
            // The store is uninstalled before it is destroyed at the end of the block, so Images
            // is left with no pointer to it.
            Images::setIconStore(nullptr);
        }
        IconStore later(folder());
        Images::setIconStore(&later);
        QPixmapCache::clear();
        const QPixmap kept = picture(c);
        Images::setIconStore(nullptr);
        EXPECT_EQ(later.drawCount(), 0);
        // The kept pixmap must carry the same device pixel ratio as the one made without a store.
        EXPECT_EQ(kept.devicePixelRatio(), unstored.devicePixelRatio());
        expectSamePicture(kept.toImage(), unstored);
    }
}
