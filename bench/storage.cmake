halvern_benchmark(storage_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/storage_bench.cc DEPS halvern_storage)
