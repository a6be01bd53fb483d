halvern_benchmark(cedar_engine_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cedar_engine_bench.cc DEPS halvern_cedar)
