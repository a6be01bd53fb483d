# Differential testing against the official Cedar engine (tools/cedar-oracle, built by
# scripts/build-oracle.sh). Both tests skip (exit 77) when what they need is not built.
#
# cedar_oracle_check: the oracle reproduces every answer of the shared conformance file.
# cedar_differential: random cases answered by the oracle, checked by our conformance
#   runner; a fixed seed keeps it repeatable (more: scripts/cedar-differential.sh SEED COUNT).
# cedar_differential_schema: the same with schemas, schema-directed data and validated requests.
# cedar_parse_differential: which policy texts parse (every unary stack, random expressions),
#   answered by the oracle's `parse` and checked by our runner.
# The shared folder sits beside the checkout (here and in CI); HALVERN_CEDAR_CORPUS overrides.
if(DEFINED HALVERN_CEDAR_CORPUS)
  set(_oracle_reference ${HALVERN_CEDAR_CORPUS})
else()
  set(_oracle_reference "${PROJECT_SOURCE_DIR}/../shared/cedar-conformance/tests.jsonl.gz")
endif()
set(_differential ${PROJECT_SOURCE_DIR}/scripts/cedar-differential.sh)

add_test(NAME cedar_oracle_check COMMAND ${_differential} --check-oracle ${_oracle_reference})
add_test(NAME cedar_differential COMMAND ${_differential} --no-build 20261212 1500)
add_test(NAME cedar_differential_schema COMMAND ${_differential} --no-build --schema 20261212 1500)
add_test(NAME cedar_parse_differential
         COMMAND ${PROJECT_SOURCE_DIR}/tools/cedar-conformance/parse_differential.sh
                 $<TARGET_FILE:cedar_conformance> 20261212 5000)
set_tests_properties(cedar_oracle_check cedar_differential cedar_differential_schema cedar_parse_differential PROPERTIES
  LABELS cedar
  SKIP_RETURN_CODE 77
  TIMEOUT 120)
set_tests_properties(cedar_differential cedar_differential_schema PROPERTIES
  ENVIRONMENT "BUILD_DIR=${CMAKE_BINARY_DIR};CEDAR_CONFORMANCE=$<$<TARGET_EXISTS:cedar_conformance>:$<TARGET_FILE:cedar_conformance>>")
