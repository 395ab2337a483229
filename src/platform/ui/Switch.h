#pragma once
#include <QAbstractButton>
#include <QColor>

// An on/off switch: a rounded track with a round knob, the on colour when
// on. A tap toggles it (toggled() is emitted); setChecked() sets it from
// code. The scale draws it smaller or larger than its natural 51 x 31.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    QColor onTintColor() const { return m_onTint; }
    void setOnTintColor(const QColor& color);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QColor m_onTint = QColor(76, 217, 100);
    qreal m_scale = 1.0;
};
