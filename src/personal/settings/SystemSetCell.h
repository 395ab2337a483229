#pragma once
#include "platform/table/TableViewCell.h"

#include <QString>
#include <functional>

class ImageView;
class Switch;
class QLabel;

// One settings row: its title, a value on the right and the arrow. The
// first row also carries the push-notification switch, which stays hidden.
class SystemSetCell : public TableViewCell {
    Q_OBJECT
public:
    struct Row {
        QString title;
        QString info;
    };

    explicit SystemSetCell(QWidget* parent = nullptr);

    // Fills every field for the row at `row`.
    void setData(const Row& data, int row);
    void prepareForReuse() override;

    // Told the switch's new state.
    void setSwitchBlock(std::function<void(bool on)> block) { m_switchBlock = std::move(block); }

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* infoLabel() const { return m_infoLabel; }
    Switch* pushSwitch() const { return m_pushSwitch; }
    ImageView* rightIcon() const { return m_rightIcon; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void switchAction(bool on);

    QLabel* m_titleLabel;
    QLabel* m_infoLabel;
    Switch* m_pushSwitch;
    ImageView* m_rightIcon;
    std::function<void(bool)> m_switchBlock;
};
