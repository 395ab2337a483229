#pragma once
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ImageView;
class QVariantAnimation;

// A spinner made of one picture that turns once every 0.8 s while animating.
class KPActivityIndicatorView : public QWidget {
    Q_OBJECT
public:
    // The view takes the image's size; the image view fills it.
    explicit KPActivityIndicatorView(const QPixmap& image, QWidget* parent = nullptr);

    ImageView* loading() const { return m_loading; }

    // A second start replaces the running turn.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;

private:
    ImageView* m_loading;
    QPointer<QVariantAnimation> m_rotation;
};
