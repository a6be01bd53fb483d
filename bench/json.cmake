# JSON reading and writing against RapidJSON (header-only, from the system).
halvern_benchmark(json_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_bench.cc DEPS halvern_platform)
