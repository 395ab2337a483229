#pragma once
#include "platform/table/TableViewCell.h"

class QLabel;

// The store detail's row with the store's discount notice.
class StoreDetailAboutDiscountCell : public TableViewCell {
    Q_OBJECT
public:
    explicit StoreDetailAboutDiscountCell(QWidget* parent = nullptr);

    QLabel* discountContentLabel() const { return m_discountContentLabel; }

    // The row's height for its text at the given width.
    int fittingHeight(int width) const;
    // The same for a notice not shown yet.
    static int heightFor(const QString& notice, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int layoutContents(int width, bool apply) const;

    QLabel* m_titleLabel;
    QLabel* m_discountContentLabel;
};
