#include "common/Thing.h"
#include "platform/Own.h"
