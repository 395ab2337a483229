#pragma once
#include <QPixmap>
#include <QWidget>

// A picture view: an image, an optional highlighted image shown while
// highlighted, a content mode and a rotation about its centre (used by
// spinners). Its size hint is the image's own size.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QPixmap& image, QWidget* parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap& image);
    QPixmap highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const QPixmap& image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // The picture currently drawn (highlighted image when highlighted and set).
    QPixmap displayedImage() const;

    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);

    QSize sizeHint() const override;

    // Size in device-independent pixels of a picture (0 x 0 for none).
    static QSize pointSize(const QPixmap& pixmap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
    QPixmap m_highlightedImage;
    bool m_highlighted = false;
    ContentMode m_mode = ContentMode::ScaleToFill;
    qreal m_rotation = 0;
};
