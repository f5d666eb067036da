# The exchange against the test drawing host in its own process, over its
# direct connection and over the session bus; run it under scripts/with-dbus
# (the benchmark starts the host).
if(TARGET tintwick_bus)
  if(NOT TARGET bus_test_host)
    add_executable(bus_test_host ${PROJECT_SOURCE_DIR}/tests/bus/TestHost.cpp)
    target_link_libraries(bus_test_host PRIVATE tintwick_bus Qt6::DBus)
  endif()
  add_executable(bus_bench ${CMAKE_CURRENT_LIST_DIR}/BusBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EventLoopBenchmarkMain.cpp)
  target_include_directories(bus_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/bus)
  target_link_libraries(bus_bench PRIVATE tintwick_bus Qt6::DBus benchmark::benchmark)
  if(NOT TARGET bus_fake_peer)
    add_executable(bus_fake_peer ${PROJECT_SOURCE_DIR}/tests/bus/FakePeer.cpp)
    target_link_libraries(bus_fake_peer PRIVATE tintwick_bus Qt6::DBus)
  endif()
  target_compile_definitions(bus_bench PRIVATE TINTWICK_BUS_TEST_HOST="$<TARGET_FILE:bus_test_host>"
                                               TINTWICK_BUS_FAKE_PEER="$<TARGET_FILE:bus_fake_peer>")
  add_dependencies(bus_bench bus_test_host bus_fake_peer)
endif()
