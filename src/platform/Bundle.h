#pragma once
#include <QString>

// What the application package says about itself.
namespace Bundle {

// The version people see, "0.1" and the like: the build's project version.
QString shortVersionString();

} // namespace Bundle
