halvern_benchmark(cedar_engine_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cedar_engine_bench.cc DEPS halvern_cedar)
halvern_benchmark(cedar_scaling_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cedar_scaling_bench.cc DEPS halvern_cedar)
# The input shapes are shared with tests/cedar/scaling_test.cc.
target_include_directories(cedar_scaling_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
