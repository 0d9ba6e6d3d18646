#!/usr/bin/env bash
# Taumbrel in the real program, through its window: the first machine of a scratch installation
# on Taumbrel.so with the tests' configuration (fixtures/taumbrel.dpp) and the plug-in's own
# extension, the shop document, Ctrl+E (Fichier > Execution Post-processeur) and the proposed
# name accepted; the NC file must equal fixtures/expected_shop_p1.HNC byte for byte.
#   real_program_test.sh BUILD_BIN_DIR OUT [EXPECTED]
HERE=$(cd "$(dirname "$0")" && pwd)
exec "$HERE/../../common/testsupport/real_program_run.sh" "$1" "$2" Taumbrel.so "$HERE/fixtures/taumbrel.dpp" \
  part1.HNC "${3:-$HERE/fixtures/expected_shop_p1.HNC}"
