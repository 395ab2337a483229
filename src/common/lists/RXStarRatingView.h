#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class ImageView;
class StarRatingViewDelegate;

// A row of stars filled up to a score from 0 to 1 (a mark out of 5 is passed
// divided by 5). Read-only unless made movable, then it follows the finger.
class RXStarRatingView : public QWidget {
    Q_OBJECT
public:
    explicit RXStarRatingView(QWidget* parent = nullptr);
    explicit RXStarRatingView(int numberOfStar, QWidget* parent = nullptr);

    int numberOfStar() const { return m_numberOfStar; }

    bool isMove() const { return m_isMove; }
    void setIsMove(bool isMove) { m_isMove = isMove; }

    StarRatingViewDelegate* delegate() const;
    void setDelegate(StarRatingViewDelegate* delegate);

    QWidget* starBackgroundView() const { return m_starBackgroundView; }
    QWidget* starForegroundView() const { return m_starForegroundView; }

    // Stores the movable flag, then sets the score without a completion.
    void setScore(float score, bool animation, bool isMovw);
    // The score is clamped to [0, 1] and reported to the delegate at once;
    // an animated change calls the completion 0.2 s later.
    void setScore(float score, bool animation, std::function<void(bool finished)> completion = {});

    // The score shown, two decimals.
    float score() const { return m_score; }

protected:
    QWidget* buidlStarViewWithImageName(const QString& imageName);
    void changeStarForegroundViewWithPoint(const QPointF& point);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void commonInit();
    void placeStars(QWidget* starView);
    void placeForeground();

    int m_numberOfStar = 5;
    bool m_isMove = false;
    float m_score = 1.0f; // all stars until a score is set
    StarRatingViewDelegate* m_delegate = nullptr;
    bool m_delegateIsObject = false;
    QPointer<QObject> m_delegateObject;
    QWidget* m_starBackgroundView = nullptr;
    QWidget* m_starForegroundView = nullptr;
};
