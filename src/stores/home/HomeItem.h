#pragma once
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class ImageView;
class QLabel;

// One tile of the home page's category grid: a round background, an icon on
// it and a title under it. A tap reports the tile's category.
class HomeItem : public QWidget {
    Q_OBJECT
public:
    // The built-in look: a fixed title and a named icon; no category yet.
    HomeItem(const QRect& frame, const QString& title, const QString& imageName, QWidget* parent = nullptr);

    ImageView* bgImagView() const { return m_bgImagView; }
    ImageView* itemImageView() const { return m_itemImageView; }
    QLabel* titleLabel() const { return m_titleLabel; }

    QString cateId() const { return m_cateId; }
    QString cateName() const { return m_cateName; }
    QVariantMap infoDic() const { return m_infoDic; }

    // A category entry: "pic" (icon address), "cate_name", "cate_id".
    void setInfoDic(const QVariantMap& infoDic);
    void setClickBlock(std::function<void(const QString& cateId, const QString& cateName)> block)
    {
        m_clickBlock = std::move(block);
    }
    bool hasClickBlock() const { return bool(m_clickBlock); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutViews();
    void tap();

    ImageView* m_bgImagView;
    ImageView* m_itemImageView;
    QLabel* m_titleLabel;
    QString m_cateId;
    QString m_cateName;
    QVariantMap m_infoDic;
    bool m_pressed = false;
    std::function<void(const QString&, const QString&)> m_clickBlock;
};
