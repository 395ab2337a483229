#pragma once

class MediaBackend;

// The media module, loaded the first time any caller asks (from any thread);
// null when it cannot be found, in which case there is no camera and no
// code is ever read.
MediaBackend* mediaBackend();
