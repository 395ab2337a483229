#pragma once
#include <QJsonObject>

#include "platform/table/TableViewCell.h"

class QLabel;

// A title and value row of the payment screens' family: the record's
// "title" on the left, its "info" on the right. No screen lists it yet.
class PayTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit PayTableViewCell(QWidget* parent = nullptr);

    void setData(const QJsonObject& data);
    void prepareForReuse() override;

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* infoLabel() const { return m_infoLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_titleLabel;
    QLabel* m_infoLabel;
};
