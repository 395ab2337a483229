#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class ImageView;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

// A tappable area of the home bar: optionally a picture (with a pressed
// picture) and optionally a rounded box behind its children.
class HomeBarControl : public QAbstractButton {
    Q_OBJECT
public:
    explicit HomeBarControl(QWidget* parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap& image);
    QPixmap highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const QPixmap& image);

    // The rounded box (none while the fill is invalid).
    QColor boxColor() const { return m_boxColor; }
    void setBoxColor(const QColor& color);
    void setBoxBorder(const QColor& color, qreal width, qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
    QPixmap m_highlightedImage;
    QColor m_boxColor;
    QColor m_borderColor;
    qreal m_borderWidth = 0;
    qreal m_radius = 0;
};

// The home page's own top bar: city on the left, search box in the middle,
// scan button on the right, all in its bottom 44 points. "yes" for
// transparent is the see-through look over the banner (white marks), "no"
// the opaque look (dark marks and a bottom line); followScroll switches
// them and whitens the background as the list under the bar scrolls.
class HomeNavigationBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString transparent READ transparent WRITE setTransparent NOTIFY transparentChanged)
    Q_PROPERTY(QString cityName READ cityName WRITE setCityName NOTIFY cityNameChanged)
public:
    static constexpr int kControlsHeight = 44;
    static constexpr int kFadeMs = 300;
    // Scrolled this far, the bar is wholly white.
    static constexpr double kFadeDistance = 64;

    explicit HomeNavigationBar(QWidget* parent = nullptr);

    QString transparent() const { return m_transparent; }
    // "yes" or "no" switch the look; any other value is kept but changes nothing.
    void setTransparent(const QString& transparent);

    QString cityName() const { return m_cityName; }
    // A null name shows as empty.
    void setCityName(const QString& cityName);

    void setBgColor(const QColor& color);
    QColor bgColor() const { return m_bgColor; }

    // The whole bar's opacity (0 to 1).
    qreal alpha() const;
    void setAlpha(qreal alpha);
    // Fades to `alpha` over 300 ms; a bar faded out takes no taps.
    void fadeTo(qreal alpha);
    qreal targetAlpha() const { return m_targetAlpha; }
    // Follows the list under it: `y` is measured from the list's resting
    // top, 0 at rest and negative while pulled down.
    void followScroll(double y);

    void setCityBolck(std::function<void()> block) { m_cityBolck = std::move(block); }
    void setSearchBlock(std::function<void()> block) { m_searchBlock = std::move(block); }
    void setScanBlock(std::function<void()> block) { m_scanBlock = std::move(block); }

    HomeBarControl* cityArea() const { return m_cityArea; }
    QLabel* cityLabel() const { return m_cityLabel; }
    ImageView* arrowImageView() const { return m_arrow; }
    HomeBarControl* searchBox() const { return m_searchBox; }
    ImageView* searchImageView() const { return m_searchIcon; }
    QLabel* placeholderLabel() const { return m_placeholderLabel; }
    HomeBarControl* scanButton() const { return m_scanButton; }
    QWidget* bottomLine() const { return m_bottomLine; }

signals:
    void transparentChanged(const QString& transparent);
    void cityNameChanged(const QString& cityName);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTransparent(const QString& transparent);
    void applyCityName(const QString& cityName);
    void layoutControls();

    QString m_transparent;
    QString m_cityName;
    QColor m_bgColor = Qt::transparent;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPointer<QVariantAnimation> m_fade;
    qreal m_targetAlpha = 1;
    double m_lastOffsetY = 0;
    double m_currentOffsetY = 0;

    HomeBarControl* m_cityArea;
    QLabel* m_cityLabel;
    ImageView* m_arrow;
    HomeBarControl* m_searchBox;
    ImageView* m_searchIcon;
    QLabel* m_placeholderLabel;
    HomeBarControl* m_scanButton;
    QWidget* m_bottomLine;

    std::function<void()> m_cityBolck;
    std::function<void()> m_searchBlock;
    std::function<void()> m_scanBlock;
};
