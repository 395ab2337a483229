#pragma once
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QPushButton;

// Asks whether to register with a friend's recommendation code, over a
// half-dark background; the answer goes out as "acceptYesOrNo" with "yes"
// or "no". No screen shows it and nothing listens for the answer.
class PromptAlertView : public QWidget {
    Q_OBJECT
public:
    // "recommendCode" takes the place of "#" in the question.
    explicit PromptAlertView(const QVariantMap& data, QWidget* parent = nullptr);

    QLabel* recommendCode() const { return m_recommendCode; }
    QPushButton* acceptButton() const { return m_acceptButton; }   // tag 0
    QPushButton* declineButton() const { return m_declineButton; } // tag 1
    bool isRemoved() const { return m_removed; }

    // By the sender's tag: 0 yes, 1 no, anything else nothing.
    void acceptBtnCLick(int tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void removeFromSuperview();

    QWidget* m_box = nullptr;
    QLabel* m_recommendCode = nullptr;
    QPushButton* m_acceptButton = nullptr;
    QPushButton* m_declineButton = nullptr;
    bool m_removed = false;
};
