#pragma once
#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;

// The letter index beside a list: a column of short titles; tapping one
// reports the entry's index. The search symbol
// entry (kSearchSymbol) shows a magnifier.
class SectionIndexView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSearchSymbol = QStringLiteral("{search}");

    explicit SectionIndexView(QWidget* parent = nullptr);

    void setTitles(const QStringList& titles);
    QStringList titles() const { return m_titles; }
    void setTextColor(const QColor& color);
    void setBackgroundColor(const QColor& color);

    void setSelected(std::function<void(int index)> callback) { m_selected = std::move(callback); }
    QPushButton* entryButton(int index) const { return m_buttons.value(index); }
    // As a tap on the entry.
    void tapEntry(int index);

private:
    void restyle();

    QStringList m_titles;
    QList<QPushButton*> m_buttons;
    QColor m_text = QColor(156, 156, 156);
    QColor m_background = Qt::white;
    std::function<void(int)> m_selected;
};
