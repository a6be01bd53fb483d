halvern_benchmark(lineage_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lineage_bench.cc DEPS halvern_lineage)
