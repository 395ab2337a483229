#pragma once
#include "platform/Scheduler.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPropertyAnimation;
class QPushButton;
class QScrollArea;

class SegmentedControlDelegate {
public:
    virtual ~SegmentedControlDelegate() = default;
    virtual void SegmentedControlSelectAtIndex(int index) = 0;
};

// A horizontally scrolling row of titles with a red marker under the
// selected one. Titles are at least 80 wide; with five or more the row
// scrolls to keep the selection in view. The delegate is told every
// selection, the repeated one included.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget* parent = nullptr);
    SegmentedControl(const QRect& frame, QWidget* parent = nullptr);
    ~SegmentedControl() override;

    // Builds the row once; the origin is not used (the frame places the bar).
    void initWithOriginY(double originY, const QStringList& titles,
                         SegmentedControlDelegate* delegate);
    // Selects like a tap; an index out of range shows an alert instead.
    void changeSegmentedControlWithIndex(int index);

    // Grey separators between titles; read only by initWithOriginY.
    void setIsShowLine(bool show) { m_isShowLine = show; }
    bool isShowLine() const { return m_isShowLine; }

    SegmentedControlDelegate* delegate() const;
    void setDelegate(SegmentedControlDelegate* delegate);

    QScrollArea* scrollView() const { return m_scrollView; }
    const QList<QPushButton*>& array4Btn() const { return m_array4Btn; }
    QWidget* bottomLineView() const { return m_bottomLineView; }
    int selectedIndex() const;
    // The row's scroll position once any scroll has finished.
    int contentOffsetX() const;

private:
    void segmentedControlChange(QPushButton* button);
    void scrollRowTo(int x);
    void slideLineTo(int x);
    void cancelMotion();

    bool m_isShowLine = false;
    SegmentedControlDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject; // set when the delegate is a QObject
    bool m_delegateIsObject = false;
    QScrollArea* m_scrollView = nullptr;
    QWidget* m_content = nullptr;
    QList<QPushButton*> m_array4Btn;
    QWidget* m_bottomLineView = nullptr;
    int m_buttonWidth = 80;
    int m_scrollTarget = 0;
    Scheduler::TimerId m_scrollDone = 0;
    Scheduler::TimerId m_lineDone = 0;
    QPointer<QPropertyAnimation> m_scrollAnimation;
    QPointer<QPropertyAnimation> m_lineAnimation;
};
