/*
 * Declares the picker's section title widget; kHeight is the height the picker reports for its
 * headers, and the title text also becomes the label's accessible name.
 */
#pragma once
#include <QWidget>

class QLabel;

// A section title of the city picker's tables.
class ZQCityHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 24;

    explicit ZQCityHeaderView(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QLabel* titleLabel() const { return m_titleLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_title;
    QLabel* m_titleLabel;
};
