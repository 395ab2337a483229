#pragma once
#include "core/shell/BaseViewController.h"

// An older reset screen that never got any content. No screen opens it.
class ResetPswViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit ResetPswViewController(QWidget* parent = nullptr) : BaseViewController(parent) {}
};
