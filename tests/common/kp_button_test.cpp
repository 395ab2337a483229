/*
 * Checks that KPButton lays out an image and a label as one block centred in the button, and that
 * its highlighted state reaches both. Also checks how KPActivityIndicatorView sizes itself to its
 * image and runs its turn animation. Layouts are activated by hand, so geometry is settled before
 * it is read.
 */
#include "common/lists/KPActivityIndicatorView.h"
#include "common/lists/KPButton.h"
#include "platform/image/ImageView.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLayout>
#include <QVariantAnimation>

namespace {

// Solid pixmap of the given size, used where a test needs a distinct image that it later compares
// by cache key.
QPixmap picture(int w, int h, const QColor& color)
{
    QPixmap p(w, h);
    p.fill(color);
    return p;
}

class KPButtonTest : public testsupport::AppTest {};

} // namespace

TEST_F(KPButtonTest, ImageAndTextStayOneCentredBlock)
{
    struct Case {
        const char* name;
        QString text;
        QSize image;
        bool capped;
    };
    // Label text wider than 90 is capped at 90. Without an image the image view stays 0 by 0 and
    // the label starts at 5.
    const std::vector<Case> cases = {
        {"short text", QStringLiteral("全部"), QSize(12, 7), false},
        {"long text stops at 90", QStringLiteral("全部分类全部分类全部分类全部分类全部分类"), QSize(12, 7), true},
        {"tall image", QStringLiteral("距离"), QSize(10, 30), false},
        {"no image yet", QStringLiteral("排序"), QSize(0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = new KPButton;
        button->resize(200, 44);
        button->textLabel()->setText(c.text);
        if (!c.image.isEmpty())
            button->setImage(picture(c.image.width(), c.image.height(), Qt::red));
        button->show();
        // Activates the outer and inner layouts at once, so geometry is read without waiting for
        // the event loop.
        button->layout()->activate();
        button->bgView()->layout()->activate();

        const QRect image = button->imageView()->geometry();
        const QRect label = button->textLabel()->geometry();
        const QRect block = button->bgView()->geometry();
        EXPECT_EQ(image.size(), c.image);
        EXPECT_EQ(image.x(), 0);
        EXPECT_EQ(label.x(), image.width() + 5);
        EXPECT_EQ(label.height(), 15);
        if (c.capped)
            EXPECT_EQ(label.width(), 90);
        else
            EXPECT_EQ(label.width(), button->textLabel()->sizeHint().width());
        // The block spans from the image's left edge to the label's last pixel and is as tall as
        // the taller of the image and 15.
        EXPECT_EQ(block.width(), label.right() + 1);
        EXPECT_EQ(block.height(), qMax(c.image.height(), 15));
        // The block is centred in the 200 by 44 button, so its centre is 100, 22 within half a
        // pixel.
        EXPECT_NEAR(QRectF(block).center().x(), 100, 0.5);
        EXPECT_NEAR(QRectF(block).center().y(), 22, 0.5);
        EXPECT_NEAR(QRectF(image).center().y(), block.height() / 2.0, 0.5);
        EXPECT_NEAR(QRectF(label).center().y(), block.height() / 2.0, 0.5);
        // The accessible name is checked only after pending events have been processed.
        QCoreApplication::processEvents();
        EXPECT_EQ(button->accessibleName(), c.text);
    }
}

TEST_F(KPButtonTest, HighlightedPassesToImageAndText)
{
    KPButton* button = new KPButton;
    const QPixmap normal = picture(8, 8, Qt::gray);
    const QPixmap selected = picture(8, 8, Qt::red);
    button->setImage(normal);
    button->setHighlightedImage(selected);
    EXPECT_FALSE(button->highlighted());

    // Highlighting swaps the image view to the highlighted pixmap and the label to the
    // HighlightedText role; clearing it restores both.
    button->setHighlighted(true);
    EXPECT_TRUE(button->highlighted());
    EXPECT_TRUE(button->imageView()->isHighlighted());
    EXPECT_EQ(button->imageView()->displayedImage().cacheKey(), selected.cacheKey());
    EXPECT_EQ(button->textLabel()->foregroundRole(), QPalette::HighlightedText);

    button->setHighlighted(false);
    EXPECT_EQ(button->imageView()->displayedImage().cacheKey(), normal.cacheKey());
    EXPECT_EQ(button->textLabel()->foregroundRole(), QPalette::WindowText);
}

TEST_F(KPButtonTest, SpinnerTakesTheImageSizeAndTurnsBetweenStartAndStop)
{
    // The spinner takes the size of its image, 22 by 20, and its loading view fills it.
    KPActivityIndicatorView spinner(picture(22, 20, Qt::gray));
    EXPECT_EQ(spinner.size(), QSize(22, 20));
    EXPECT_EQ(spinner.loading()->geometry(), QRect(0, 0, 22, 20));
    EXPECT_FALSE(spinner.isAnimating());

    spinner.startAnimation();
    auto* first = spinner.findChild<QVariantAnimation*>();
    ASSERT_NE(first, nullptr);
    // One turn is 360 degrees in 800 ms.
    EXPECT_EQ(first->duration(), 800);
    EXPECT_EQ(first->endValue().toReal(), 360.0);
    // Starting again while running leaves one animation, not two.
    spinner.startAnimation();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_EQ(spinner.findChildren<QVariantAnimation*>().size(), 1) << "a second start replaces the first";

    // Stopping resets the rotation to 0.
    spinner.stopAnimation();
    EXPECT_FALSE(spinner.isAnimating());
    EXPECT_EQ(spinner.loading()->rotation(), 0);
}
