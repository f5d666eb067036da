# Set Fill over the session bus against the drawing host program with its
# window mapped, beside the windowless bus test host; run it under
# scripts/with-x11 and scripts/with-dbus.
add_executable(drawhost_bench ${CMAKE_CURRENT_LIST_DIR}/DrawHostBench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventLoopBenchmarkMain.cpp)
target_link_libraries(drawhost_bench PRIVATE tintwick_test_support_bus benchmark::benchmark)
target_compile_definitions(drawhost_bench PRIVATE TINTWICK_DRAWHOST="$<TARGET_FILE:tintwick-drawhost>")
add_dependencies(drawhost_bench tintwick-drawhost)
