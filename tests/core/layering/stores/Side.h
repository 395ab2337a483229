#include "personal/Thing.h"
#include "core/Down.h"
#include <QString>
