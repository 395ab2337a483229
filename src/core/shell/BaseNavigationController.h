#pragma once
#include <QString>

#include "platform/ui/NavigationController.h"

// The navigation stack of each tab: an opaque white bar with the brand tint.
class BaseNavigationController : public NavigationController {
    Q_OBJECT
public:
    explicit BaseNavigationController(ViewController* rootViewController, QWidget* parent = nullptr);
    QString rootName() const { return m_rootName; }

protected:
    void viewDidLoad() override;

private:
    QString m_rootName;
};
