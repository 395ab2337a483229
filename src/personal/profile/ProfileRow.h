#pragma once
#include <QString>

// One line of the profile: its fixed label and the value shown.
struct ProfileRow {
    QString title;
    QString info;
};
