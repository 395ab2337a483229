#pragma once
#include <QJsonObject>
#include <QWidget>

class ImageView;
class QLabel;

// One photo of a store's album: the picture and its name under it.
class AblumImageCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLabelHeight = 24;

    explicit AblumImageCell(QWidget* parent = nullptr);

    ImageView* ablumImageView() const { return m_ablumImageView; }
    QLabel* imageNameLabel() const { return m_imageNameLabel; }

    // A photo record: "img" (address), "title". Sets every field.
    void setData(const QJsonObject& photo);
    void prepareForReuse();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageView* m_ablumImageView;
    QLabel* m_imageNameLabel;
};
