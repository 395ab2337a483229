#include "stores/BussinessViewController.h"

BussinessViewController::BussinessViewController(QWidget* parent) : TabRootViewController(parent) {}

void BussinessViewController::viewDidLoad()
{
    TabRootViewController::viewDidLoad();
    setTitle(QStringLiteral("商家"));
}
