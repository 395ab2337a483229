#pragma once
#include "platform/image/ImageView.h"

// A round avatar: the picture fills a circle (aspect fill, clipped) inside
// a 2 pt white ring. `selected` is kept for callers; it changes nothing.
class IconImageView : public ImageView {
    Q_OBJECT
public:
    explicit IconImageView(QWidget* parent = nullptr);
    explicit IconImageView(const QPixmap& image, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    static constexpr int kBorderWidth = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void initialize();

    bool m_selected = false;
};
