#pragma once
#include <QPixmap>
#include <QWidget>

class ImageView;
class QLabel;

// An image followed by a text, kept together as one block centred in the
// control. Not a push button: callers attach their own tap handling.
// Callers style textLabel() directly; its palette's WindowText is the text
// colour and HighlightedText the colour while highlighted.
class KPButton : public QWidget {
    Q_OBJECT
public:
    explicit KPButton(QWidget* parent = nullptr);

    QWidget* bgView() const { return m_bgView; }
    ImageView* imageView() const { return m_imageView; }
    QLabel* textLabel() const { return m_textLabel; }

    QPixmap image() const;
    void setImage(const QPixmap& image);
    QPixmap highlightedImage() const;
    void setHighlightedImage(const QPixmap& image);

    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

protected:
    bool event(QEvent* event) override;

private:
    void initUI();

    QWidget* m_bgView = nullptr;
    ImageView* m_imageView = nullptr;
    QLabel* m_textLabel = nullptr;
    bool m_highlighted = false;
};
