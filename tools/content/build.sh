#!/usr/bin/env bash
# Builds every picture and sound under content/res from its text source under
# content/src (only what changed since the last build; see content/README.md).
#   tools/content/build.sh            build what is out of date
#   tools/content/build.sh --check    verify the committed outputs, render nothing
#   tools/content/build.sh --force    build everything again
#   tools/content/build.sh PATH...    only outputs or sources starting with PATH
set -euo pipefail
exec python3 "$(dirname "$0")/content_build.py" "$@"
