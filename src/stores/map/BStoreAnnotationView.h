#pragma once
#include <functional>

#include "platform/map/MapAnnotationView.h"

class QLabel;
class QPushButton;

// The store callout: name, address and telephone in a white bubble, and
// the "公交" and "驾车" buttons. A tap on the bubble itself is not a
// selection: it deselects the store's pin, which opens the store.
class BStoreAnnotationView : public MapAnnotationView {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 135;

    explicit BStoreAnnotationView(const QString& reuseIdentifier, QWidget* parent = nullptr);

    void setTitleAndAddressAndTel(const QString& title, const QString& address, const QString& tel);
    void setSetBusButtonClicked(std::function<void()> callback) { m_busClicked = std::move(callback); }
    void setSetDriveButtonClicked(std::function<void()> callback) { m_driveClicked = std::move(callback); }

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* addressLabel() const { return m_addressLabel; }
    QLabel* telLabel() const { return m_telLabel; }
    QPushButton* busButton() const { return m_busButton; }
    QPushButton* driveButton() const { return m_driveButton; }

    void prepareForReuse() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_titleLabel;
    QLabel* m_addressLabel;
    QLabel* m_telLabel;
    QPushButton* m_busButton;
    QPushButton* m_driveButton;
    std::function<void()> m_busClicked;
    std::function<void()> m_driveClicked;
};
