#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

// Base for list rows: a filled background that turns grey while selected.
class TableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);

    // Rows of one kind share an identifier. A table keeps rows that left the
    // screen under it and hands them out again through
    // TableView::dequeueReusableCell(); a row without one is never reused.
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const QString& identifier) { m_reuseIdentifier = identifier; }

    // Runs before a kept row is handed out again. Subclasses drop everything
    // of the previous record here (texts, pictures still loading), so that a
    // reused row can only show the record it is given next.
    virtual void prepareForReuse();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected = false;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QColor m_background = Qt::white;
    QString m_reuseIdentifier;
};
