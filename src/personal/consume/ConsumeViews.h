#pragma once
#include <QVariantMap>
#include <QWidget>

#include "platform/table/TableViewCell.h"

class QLabel;

// The views of the consumption records: the header with the DOD figures and
// the rows of the user's own and the fans' consumption. Every figure is
// shown as the summary holds it.

// The table's header: the current DOD and the personal points.
class ConsumeHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 190;
    // The argument is not read: the figures come with setFigures.
    explicit ConsumeHeaderView(const QVariantMap& data = {}, QWidget* parent = nullptr);

    void setFigures(const QString& currentDod, const QString& personalDod);
    QLabel* CurrentDODLab() const { return m_currentDODLab; }
    QLabel* PersonalDODLab() const { return m_personalDODLab; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_currentCaption;
    QLabel* m_personalCaption;
    QLabel* m_currentDODLab;
    QLabel* m_personalDODLab;
};

// The user's own consumption and what it gave back.
class PersonalConsumeCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 88;
    explicit PersonalConsumeCell(QWidget* parent = nullptr);

    // "consumMoney" and "consumptionPersonal"; "0.00" twice for an empty summary.
    void setData(const QVariantMap& infoDic);
    QLabel* GRXFLab() const { return m_grxfLab; }
    QLabel* GRXFFHLab() const { return m_grxffhLab; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QLabel*> m_captions;
    QLabel* m_grxfLab;
    QLabel* m_grxffhLab;
};

// The fans: how many, what they spent and what it gave back.
class FansConsumeCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 285;
    explicit FansConsumeCell(QWidget* parent = nullptr);

    // "childPersons" as "%@人", "allChildMoney", "allChildIntegral"; "0人",
    // "0.00", "0.00" for an empty summary.
    void setData(const QVariantMap& infoDic);
    QLabel* FSTLab() const { return m_fstLab; }
    QLabel* FSTXFLab() const { return m_fstxfLab; }
    QLabel* FSXFFHLab() const { return m_fsxffhLab; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_title;
    QList<QLabel*> m_captions;
    QLabel* m_fstLab;
    QLabel* m_fstxfLab;
    QLabel* m_fsxffhLab;
    QLabel* m_note;
};
