#pragma once
#include "platform/table/TableViewCell.h"

class QLabel;

// A row of the city picker's tables: one name, in grey.
class ZQCityNameCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 43;

    explicit ZQCityNameCell(QWidget* parent = nullptr);

    void setName(const QString& name);
    QString name() const;
    QLabel* nameLabel() const { return m_nameLabel; }

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_nameLabel;
};
