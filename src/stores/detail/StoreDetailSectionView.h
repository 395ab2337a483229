#pragma once
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QPushButton;

// The head of the store detail's appraisal section: how many appraisals
// there are (or that there are none) and the button to all of them.
class StoreDetailSectionView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    // {"count": the number of appraisals as text, "storeId": the store}.
    explicit StoreDetailSectionView(const QVariantMap& data, QWidget* parent = nullptr);

    int count() const { return m_count; }
    QString storeId() const { return m_storeId; }

    QLabel* appraiseCountLabel() const { return m_appraiseCountLabel; }
    QLabel* noCommentLabel() const { return m_noCommentLabel; }
    QPushButton* lookAllAppraiseButton() const { return m_lookAllAppraiseButton; }

    // Opens the store's appraisals; with none only a tip.
    void gotoAppraiseListButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_count = 0;
    QString m_storeId;
    QLabel* m_titleLabel;
    QLabel* m_appraiseCountLabel;
    QLabel* m_noCommentLabel;
    QPushButton* m_lookAllAppraiseButton;
};
