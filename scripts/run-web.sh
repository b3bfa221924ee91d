#!/bin/sh
# Builds the web version when it is not built yet (scripts/build-web.sh)
# and serves it at http://127.0.0.1:8000/ until interrupted. Options go
# into the address: ?t=30000, ?launcher=0, ?edit, ?scale=2.
set -e
cd "$(dirname "$0")/.."
if [ ! -f build-web/site/index.html ]; then
  scripts/setup.sh --web-packages
  scripts/build-web.sh
fi
echo "The demo is at http://127.0.0.1:8000/"
exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
