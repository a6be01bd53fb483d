halvern_benchmark(policy_evaluator_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/policy_evaluator_bench.cc
                  DEPS halvern_policy)
