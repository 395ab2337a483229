#pragma once
#include "personal/profile/ProfileRow.h"
#include "platform/table/TableViewCell.h"

class IconImageView;
class QLabel;

// A read-only profile line: the label, and the value or (first row) the
// round avatar.
class PersonalInfoCell : public TableViewCell {
    Q_OBJECT
public:
    explicit PersonalInfoCell(QWidget* parent = nullptr);

    // Fills every field for the row at `row`.
    void setData(const ProfileRow& data, int row);
    void prepareForReuse() override;

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* infoLabel() const { return m_infoLabel; }
    IconImageView* headerIcon() const { return m_headerIcon; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_titleLabel;
    QLabel* m_infoLabel;
    IconImageView* m_headerIcon;
};
