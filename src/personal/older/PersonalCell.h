#pragma once
#include "platform/table/IndexPath.h"
#include "platform/table/TableViewCell.h"

class ImageView;
class QLabel;

// A menu row of the older personal home: icon, title and, in the last
// section, a line under it.
class PersonalCell : public TableViewCell {
    Q_OBJECT
public:
    explicit PersonalCell(QWidget* parent = nullptr);

    // The menu's titles, one list per section.
    static const QList<QStringList>& personalTitleArray();

    // Icon "personal_titleIcon<section>_<row>", the title, the line in section 2.
    void setDataWithIndexPath(const IndexPath& indexPath);
    void prepareForReuse() override;

    ImageView* titleIcon() const { return m_titleIcon; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QWidget* lineView() const { return m_lineView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageView* m_titleIcon;
    QLabel* m_titleLabel;
    QWidget* m_lineView;
};
