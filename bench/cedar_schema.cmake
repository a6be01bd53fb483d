halvern_benchmark(cedar_schema_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cedar_schema_bench.cc DEPS halvern_cedar)
