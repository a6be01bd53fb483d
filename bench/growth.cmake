# The growth harness: every reader and the service's paths on adversarial
# shapes at doubling sizes (scripts/growth.sh runs it and judges the growth).
file(GLOB _growth_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/growth/*.cc)
halvern_benchmark(growth_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/growth_bench.cc ${_growth_sources} DEPS halvern_authz)
target_include_directories(growth_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
