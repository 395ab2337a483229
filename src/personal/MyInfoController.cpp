#include "personal/MyInfoController.h"

MyInfoController::MyInfoController(QWidget* parent) : TabRootViewController(parent) {}

void MyInfoController::viewDidLoad()
{
    TabRootViewController::viewDidLoad();
    setTitle(QStringLiteral("个人"));
}
