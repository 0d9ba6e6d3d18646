#!/usr/bin/env bash
# Pemberon in the real program, by hand (no CTest): the first machine of a scratch installation on
# "Pemberon.dll" with the tests' configuration (fixtures/pemberon.dpp), maximum feed 6000 mm/min
# and the extension "nc", the shop document, Ctrl+E (Fichier > Execution Post-processeur) and the
# proposed name accepted; the NC file is compared with fixtures/shop.nc.
#   real_program_demo.sh BUILD_BIN_DIR OUT
HERE=$(cd "$(dirname "$0")" && pwd)
exec "$HERE/../../common/testsupport/real_program_run.sh" "$1" "$2" Pemberon.dll "$HERE/fixtures/pemberon.dpp" \
  part1.NC "$HERE/fixtures/shop.nc" 's/max_feed_rate="[0-9]*"/max_feed_rate="6000"/' 's/ext_file=""/ext_file="nc"/'
