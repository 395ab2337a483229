#pragma once
#include "personal/profile/ProfileRow.h"
#include "platform/table/TableViewCell.h"

#include <QString>
#include <functional>
#include <optional>

class IconImageView;
class QLabel;
class QLineEdit;
class QPushButton;

// A line of the profile editor: the label and, by row, the avatar, a text
// field (typing only in the nickname while it is empty and in the detailed
// address) or the three region buttons.
class EditInfoCell : public TableViewCell {
    Q_OBJECT
public:
    enum Row { AvatarRow = 0, NicknameRow, GenderRow, BirthdayRow, PhoneRow, EmailRow, RegionRow, AddressRow };
    // Both typed texts stop at this many characters.
    static constexpr int kTextLimit = 30;

    explicit EditInfoCell(QWidget* parent = nullptr);

    // Fills every field for the row at `row`. Values that did not change
    // are left alone, so filling a row again tells readers only what is new.
    void setData(const ProfileRow& data, int row);
    // The region buttons' titles (the region row only).
    void setRegionTitles(const QString& province, const QString& city, const QString& district);
    void prepareForReuse() override;

    // Told the tapped region button's tag: 1 province, 2 city, 3 district.
    void setEachCityButtonClickedBlock(std::function<void(int tag)> block) { m_cityBlock = std::move(block); }
    // Told the field's tag (row + 1) and its text after every edit.
    void setTextEditedBlock(std::function<void(int tag, const QString& text)> block) { m_textBlock = std::move(block); }

    QLabel* titleLabel() const { return m_titleLabel; }
    QLineEdit* contentTextField() const { return m_contentTextField; }
    IconImageView* headerIcon() const { return m_headerIcon; }
    QWidget* addressBgView() const { return m_addressBgView; }
    QPushButton* provinceButton() const { return m_provinceButton; }
    QPushButton* cityButton() const { return m_cityButton; }
    QPushButton* districtButton() const { return m_districtButton; }

    void cityButtonClicked(QPushButton* sender);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void textFieldDidChange(const QString& text);

    int m_row = -1;
    // The picture asked for, once one is (a row filled again keeps it).
    std::optional<QString> m_avatar;
    QLabel* m_titleLabel;
    QLineEdit* m_contentTextField;
    IconImageView* m_headerIcon;
    QWidget* m_addressBgView;
    QPushButton* m_provinceButton;
    QPushButton* m_cityButton;
    QPushButton* m_districtButton;
    std::function<void(int)> m_cityBlock;
    std::function<void(int, const QString&)> m_textBlock;
};
