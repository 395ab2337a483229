#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "core/network/RepeatedWrite.h"
#include "core/shell/BaseViewController.h"
#include "personal/MemberProfile.h"
#include "personal/profile/ProfileRow.h"
#include "platform/table/TableViewDataSource.h"

class CustomButton;
class EditInfoCell;
class RegionChoice;
class TableView;
class QImage;

// "编辑资料": the avatar (sent at once), the nickname (once), gender,
// birthday, region and detailed address (sent with "提交"), and the way to
// bind a telephone or an e-mail address not bound yet. Every refusal keeps
// the screen and the user's edits and shows the server's words. Opened on no
// profile, it shows the first one loaded and sends nothing before: "提交"
// loads it instead. A value the member never saw is not sent.
class EditInfoViewController : public BaseViewController, public TableViewDataSource {
    Q_OBJECT
public:
    explicit EditInfoViewController(QWidget* parent = nullptr);

    // Set before the push.
    void setPersonalInfoDict(const MemberProfile& profile) { m_personalInfoDict = profile; }

    TableView* tableView() const { return m_tableView; }
    CustomButton* submitButton() const { return m_submitButton; }
    RegionChoice* region() const { return m_region; }
    QList<ProfileRow> personalInfoArray() const { return m_personalInfoArray; }

    QString headerIconPath() const { return m_headerIconPath; }
    QString callName() const { return m_callName; }
    // The gender code: "1" 男, "2" 女, "0" 保密.
    QString sex() const { return m_sex; }
    QString sexName() const { return m_sexName; }
    QString birthday() const { return m_birthday; }
    QString phoneNum() const { return m_phoneNum; }
    QString email() const { return m_email; }
    QString detailAddress() const { return m_detailAddress; }

    // What "提交" sends (the gateway adds "token"): each value the profile
    // had or the member set here.
    QVariantMap profileParameters() const;

    // A tap on a row, by its index.
    void didSelectRow(int row);
    // A typed text, by the field's tag (row + 1).
    void textFieldEditingChanged(int tag, const QString& text);
    // The footer's "提交".
    void submitButtonClicked();

    // TableViewDataSource
    int numberOfRows(TableView* table, int section) override;
    QWidget* cellForRow(TableView* table, const IndexPath& indexPath) override;
    int heightForRow(TableView* table, const IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void setup();
    void takeProfile();
    void reloadRows();
    void fillRow(EditInfoCell* cell, int row);
    QWidget* makeFooter();
    void showAvatarSheet();
    void imagePicked(const QImage& image);
    void uploadFinished(bool accepted, const QString& portrait);
    void showGenderPicker();
    void showDatePicker();
    void pushBinding(int editType);
    void requestSubmit();

    MemberProfile m_personalInfoDict;
    WriteKey m_submitKey;
    TableView* m_tableView = nullptr;
    CustomButton* m_submitButton = nullptr;
    RegionChoice* m_region = nullptr;
    QList<ProfileRow> m_personalInfoArray;

    QString m_headerIconPath;
    // The avatar the server has; the row goes back to it after a failed upload.
    QString m_savedHeaderIconPath;
    QString m_callName;
    QString m_sex;
    QString m_sexName;
    const QStringList m_sexArray{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("保密")};
    QString m_birthday;
    QString m_phoneNum;
    QString m_email;
    QString m_detailAddress;
    // The parameters the member has seen a value of.
    QSet<QString> m_shown;
};
