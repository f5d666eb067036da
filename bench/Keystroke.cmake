add_executable(keystroke_bench ${CMAKE_CURRENT_LIST_DIR}/KeystrokeBench.cpp)
target_link_libraries(keystroke_bench PRIVATE tintwick_window Qt6::Test benchmark::benchmark)

# A bare Qt Widgets window with one line edit: the floor that start-up is compared with.
add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/BareWindow.cpp)
target_link_libraries(bare_window PRIVATE Qt6::Widgets)

# Starts a program again and again on an X display and times exec to its first mapped window.
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp)
target_link_libraries(startup_bench PRIVATE PkgConfig::TINTWICK_XCB)
