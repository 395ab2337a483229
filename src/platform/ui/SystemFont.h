#pragma once

// The application's text face: the system's Simplified Chinese sans face for
// every script, as on a phone, where one face draws Chinese and Latin alike.
// Left to the desktop default, each size of every font would pair a Latin
// face with a Chinese fallback, both loaded, and the two scripts' letters
// would not match. Call once the application object exists.
void useSystemFont();
