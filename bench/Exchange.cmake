# Set Fill over 10,000 and 100,000 shapes with the in-process drawing host.
add_executable(exchange_bench ${CMAKE_CURRENT_LIST_DIR}/ExchangeBench.cpp)
target_link_libraries(exchange_bench PRIVATE tintwick_core tintwick_test_support benchmark::benchmark)
