# JSON reading and writing against RapidJSON (header-only) and simdjson, both from the system.
find_package(simdjson REQUIRED)
halvern_benchmark(json_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_bench.cc DEPS halvern_platform simdjson::simdjson)
# Debian's RapidJSON 1.1 assigns to a const member in a template that is never
# instantiated; clang 19 refuses that unless template bodies are parsed late.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(json_bench PRIVATE -fdelayed-template-parsing -Wno-delayed-template-parsing-in-cxx20)
endif()
