#pragma once
#include <QJsonObject>

#include "platform/table/TableViewCell.h"

class QLabel;

// The explanation of DOD that the server sends ("dod_desc").
class MyDODCell : public TableViewCell {
    Q_OBJECT
public:
    explicit MyDODCell(QWidget* parent = nullptr);

    // The "data" of the DOD reply.
    void setData(const QJsonObject& dodDic);
    void prepareForReuse() override;

    // The explanation as the row shows it: a long text is cut where laying
    // it out would hold the screen.
    static QString description(const QJsonObject& dodDic);
    // The row's height for the explanation at the table's width.
    static int heightFor(const QString& text, int width);

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* contentLabel() const { return m_contentLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_titleLabel;
    QLabel* m_contentLabel;
};
