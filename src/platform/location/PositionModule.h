#pragma once

class PositionBackend;

// The position module, loaded the first time any caller asks; null when it
// cannot be found, in which case the desktop offers no position source.
PositionBackend* positionBackend();

// Tests: while set, the module counts as not found (it is not unloaded).
void setPositionModuleHidden(bool hidden);
