#pragma once

// Puts the app together: fills in the makers through which the subsystems
// open each other's screens and the launch finds the shell. Called once,
// before the first screen (the app's start; the tests' main).
void composeApp();
