#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QPoint>
#include <QString>

class MapAnnotation;

// The widget that shows one annotation on a map view. The map places it so
// that its centre lies centerOffset() away from the annotation's point, and
// hands views that left the screen out again through
// MapView::dequeueReusableAnnotationView(), after prepareForReuse().
//
// A tap on a selectable view selects its annotation; a tap on one that is
// not (a callout) deselects the selected annotation.
class MapAnnotationView : public QAbstractButton {
    Q_OBJECT
public:
    explicit MapAnnotationView(const QString& reuseIdentifier, QWidget* parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    MapAnnotation* annotation() const { return m_annotation; }
    void setAnnotation(MapAnnotation* annotation) { m_annotation = annotation; }

    QPoint centerOffset() const { return m_centerOffset; }
    void setCenterOffset(const QPoint& offset) { m_centerOffset = offset; }

    // Whether the map shows the annotation's title in a small bubble while
    // the annotation is selected.
    bool canShowCallout() const { return m_canShowCallout; }
    void setCanShowCallout(bool show) { m_canShowCallout = show; }

    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);

    // A number the map's owner may keep on the view; reset to 0 on reuse.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Drops what the view showed for its last annotation.
    virtual void prepareForReuse();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_reuseIdentifier;
    MapAnnotation* m_annotation = nullptr;
    QPoint m_centerOffset;
    bool m_canShowCallout = false;
    bool m_selectable = true;
    bool m_selected = false;
    int m_tag = 0;
};

// A map pin in one of three colours; its tip marks the coordinate.
class PinAnnotationView : public MapAnnotationView {
    Q_OBJECT
public:
    enum class PinColor { Red = 0, Green = 1, Purple = 2 };
    static constexpr int kWidth = 28;
    static constexpr int kHeight = 40;

    explicit PinAnnotationView(const QString& reuseIdentifier, QWidget* parent = nullptr);

    PinColor pinColor() const { return m_pinColor; }
    void setPinColor(PinColor color);

    static QColor colorOf(PinColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PinColor m_pinColor = PinColor::Red;
};
