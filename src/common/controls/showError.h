#pragma once
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QPushButton;

// A full-screen notice with one button in a white box, over a half-dark
// background. The
// caller sizes it and adds it to a view. What the button does depends on
// the type code: "home" closes the notice, "cusume" posts "AlertYesorNO"
// with "yes" and leaves the notice up for its screen to close.
class showError : public QWidget {
    Q_OBJECT
public:
    // "typeCode", "btnValue" (the button's title) and "title" (the notice).
    explicit showError(const QVariantMap& data, QWidget* parent = nullptr);

    QString typeCode() const { return m_typeCode; }
    QPushButton* acceptCLick() const { return m_acceptCLick; }
    QLabel* recommendCode() const { return m_recommendCode; }
    bool isRemoved() const { return m_removed; }

    // The notices on or below the view, bottom-most first.
    static QList<showError*> visibleNotices(QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void acceptBtnCLick();

    QString m_typeCode;
    QPushButton* m_acceptCLick = nullptr;
    QLabel* m_recommendCode = nullptr;
    bool m_removed = false;
    QRect m_box;
};
