#!/usr/bin/env bash
# Pemberon in the real program, through its window: the first machine of a scratch installation
# on "Pemberon.dll" with the tests' configuration (fixtures/pemberon.dpp), maximum feed 6000
# mm/min and the extension "nc", the shop document, Ctrl+E (Fichier > Execution Post-processeur)
# and the proposed name accepted; the NC file must equal fixtures/shop.nc byte for byte.
#   real_program_test.sh BUILD_BIN_DIR OUT [EXPECTED]
HERE=$(cd "$(dirname "$0")" && pwd)
exec "$HERE/../../common/testsupport/real_program_run.sh" "$1" "$2" Pemberon.dll "$HERE/fixtures/pemberon.dpp" \
  part1.NC "${3:-$HERE/fixtures/shop.nc}" 's/max_feed_rate="[0-9]*"/max_feed_rate="6000"/' 's/ext_file=""/ext_file="nc"/'
