halvern_benchmark(authz_helpers_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/authz_helpers_bench.cc DEPS halvern_authz)
