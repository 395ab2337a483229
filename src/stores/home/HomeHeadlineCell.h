#pragma once
#include <QPointer>
#include <QVariantList>
#include <functional>

#include "platform/table/TableViewCell.h"

class CycleBannerView;
class QLabel;
class QPushButton;

// The home page's headline ticker: one headline title at a time, moving up
// to the next every 3 seconds. A tap anywhere on the row reports the
// headline shown.
class HomeHeadlineCell : public TableViewCell {
    Q_OBJECT
public:
    explicit HomeHeadlineCell(QWidget* parent = nullptr);

    // 38 (hides QWidget::height on purpose: it is the row height the screen
    // gives this cell).
    static double height();

    CycleBannerView* headlineView() const { return m_headlineView; }
    QPushButton* button() const { return m_button; }
    // The headline shown now.
    int index() const { return m_index; }

    void setClickBlock(std::function<void(int index)> block) { m_clickBlock = std::move(block); }
    // Headline entries ("title"); not kept.
    void setInfoArray(const QVariantList& infoArray);

    // The button's action.
    void clickAction();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void nameButton();

    QLabel* m_logoLabel;
    CycleBannerView* m_headlineView;
    QPushButton* m_button;
    int m_index = 0;
    std::function<void(int)> m_clickBlock;
};
