#pragma once
#include "core/shell/BaseViewController.h"

class ImageView;
class QLabel;

// The member's recommendation code: the code as text and its QR picture on
// one card. A long press on the card offers saving it to the photo album.
class MyQRViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit MyQRViewController(QWidget* parent = nullptr);

    // Set before the push.
    void setCommandCode(const QString& code) { m_commandCode = code; }
    QString commandCode() const { return m_commandCode; }
    // The QR picture's address.
    void setQrcode(const QString& address) { m_qrcode = address; }
    QString qrcode() const { return m_qrcode; }

    QWidget* backView() const { return m_backView; }
    ImageView* qrcodeView() const { return m_qrcodeView; }
    QLabel* myCommandLabel() const { return m_myCommandLabel; }

    // What a long press on the card does: the save sheet.
    void longPressed();
    // The card as a picture, drawn at ten times its size.
    QImage cardImage() const;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveCard();
    void layoutViews();

    QString m_commandCode;
    QString m_qrcode;
    QWidget* m_backView = nullptr;
    ImageView* m_qrcodeView = nullptr;
    QLabel* m_myCommandLabel = nullptr;
    QLabel* m_hintLabel = nullptr;
    quint64 m_pressTimer = 0;
};
