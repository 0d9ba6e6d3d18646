#!/usr/bin/env bash
# Taumbrel in the real program, by hand (no CTest): the first machine of a scratch installation on
# Taumbrel.so with the tests' configuration (fixtures/taumbrel.dpp) and the plug-in's own
# extension, the shop document, Ctrl+E (Fichier > Execution Post-processeur) and the proposed
# name accepted; the NC file is compared with fixtures/expected_shop_p1.HNC.
#   real_program_demo.sh BUILD_BIN_DIR OUT
HERE=$(cd "$(dirname "$0")" && pwd)
exec "$HERE/../../common/testsupport/real_program_run.sh" "$1" "$2" Taumbrel.so "$HERE/fixtures/taumbrel.dpp" \
  part1.HNC "$HERE/fixtures/expected_shop_p1.HNC"
