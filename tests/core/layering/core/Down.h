#include "common/Up.h"
