#include "core/Down.h"
#include "platform/Up.h"
