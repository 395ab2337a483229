#include "stores/Side.h"
#include "personal/Thing.h"
