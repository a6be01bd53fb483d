halvern_benchmark(records_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/records_bench.cc DEPS halvern_models halvern_platform)
