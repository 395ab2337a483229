#pragma once
#include "platform/ui/ViewController.h"

// An empty screen kept from an earlier binding road.
class BindAlertView : public ViewController {
    Q_OBJECT
public:
    using ViewController::ViewController;
};
