#!/usr/bin/env bash
# The folders are layers: document (standard C++) <- widgets <- pages <- shell, and
# document <- cli beside them.
# A source may include its own folder and the folders below it, nothing above, and the two
# pages never include each other. No Qt header is included in document/.
set -u
cd "$(dirname "$0")/.."
status=0

# forbid FOLDER PATTERN: no source under FOLDER includes a path matching PATTERN.
forbid() {
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($2)" "$1")
  if [ -n "$hits" ]; then
    echo "$1 includes what lies above it or beside it:"
    echo "$hits"
    status=1
  fi
}

forbid document 'widgets/|pages/|shell/|cli/|Q[A-Za-z]+|qt'
forbid cli 'widgets/|pages/|shell/|Q[A-Za-z]+|qt'
forbid widgets 'pages/|shell/|cli/'
forbid shell 'cli/'
forbid pages/character 'pages/party/|shell/|cli/'
forbid pages/party 'pages/character/|shell/|cli/'

[ $status -eq 0 ] && echo "layers hold: document <- widgets <- pages <- shell"
exit $status
