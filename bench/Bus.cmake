# The exchange against the test drawing host in its own process, over its
# direct connection and over the session bus; run it under scripts/with-dbus
# (the benchmark starts the host).
add_executable(bus_bench ${CMAKE_CURRENT_LIST_DIR}/BusBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventLoopBenchmarkMain.cpp)
target_link_libraries(bus_bench PRIVATE tintwick_test_support_bus benchmark::benchmark)
