#!/bin/bash
# The program must not link what no screen of the start uses: those are
# opened on first use (camera and QR reader, position, cipher, vector
# icons). A library added back to the link line would load at every start.
set -euo pipefail
program="$1"
needed=$(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
  echo "no shared libraries read from $program" >&2
  exit 1
fi
late=$(grep -E '^lib(Qt6(Multimedia|MultimediaWidgets|Positioning|Svg|WebEngine|WebEngineCore|WebEngineWidgets|WebChannel)|crypto|ssl|ZXing)\.so' <<<"$needed" || true)
if [ -n "$late" ]; then
  echo "the program links libraries the start does not use:" >&2
  echo "$late" >&2
  exit 1
fi
echo "links: $(tr '\n' ' ' <<<"$needed")"
