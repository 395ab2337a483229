#pragma once
#include <QColor>
#include <QPlainTextEdit>

// A text view that shows a grey placeholder while it is empty.
class PKPTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PKPTextView(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return toPlainText(); }

    void setPlaceholder(const QString& placeholder);
    QString placeholder() const { return m_placeholder; }
    // Takes effect at the next drawing.
    void setPlaceholderTextColor(const QColor& color) { m_placeholderTextColor = color; }
    QColor placeholderTextColor() const { return m_placeholderTextColor; }

    bool isDrawingPlaceholder() const { return m_shouldDrawPlaceholder; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void configureBase();
    void textChanged();
    void updateShouldDrawPlaceholder();

    QString m_placeholder;
    QColor m_placeholderTextColor;
    bool m_shouldDrawPlaceholder = false;
};
