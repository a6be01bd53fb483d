# Differential test: random cases answered by the official Cedar engine (tools/cedar-oracle,
# built by scripts/build-oracle.sh), checked by our conformance runner. A fixed seed keeps
# it repeatable; more seeds and counts: scripts/cedar-differential.sh SEED COUNT.
# Skipped (exit 77) when the oracle or the runner is not built.
add_test(NAME cedar_differential
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/cedar-differential.sh --no-build 20261212 400)
set_tests_properties(cedar_differential PROPERTIES
  LABELS cedar
  SKIP_RETURN_CODE 77
  TIMEOUT 120
  ENVIRONMENT "BUILD_DIR=${CMAKE_BINARY_DIR};CEDAR_CONFORMANCE=$<$<TARGET_EXISTS:cedar_conformance>:$<TARGET_FILE:cedar_conformance>>")
